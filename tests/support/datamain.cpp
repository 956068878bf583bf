// The main of the tests over the data module and the books: no window, so no
// display and no widgets, unless the test program also shows a shared query
// in a plain view (HUIYUAN_TEST_VIEWS).
#ifdef HUIYUAN_TEST_VIEWS
#include <QApplication>
#else
#include <QCoreApplication>
#endif
#include <gtest/gtest.h>

// Qt's own allocations at exit are not ours to report.
extern "C" const char *__asan_default_options() { return "detect_leaks=0"; }

int main(int argc, char **argv)
{
#ifdef HUIYUAN_TEST_VIEWS
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
