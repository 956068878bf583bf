/*
 * Implements the AppTest fixture. SetUp routes the platform layer's message boxes, modal dialogs,
 * file dialogs, termination, printing and drawer output into the fixture's queues and logs, so a
 * test fills the queues before it acts and reads the logs afterwards. Each hook takes the front of
 * its queue, so scripted answers are used in the order the code asks for them. An empty queue
 * records a test failure and returns a refusing answer instead of blocking. TearDown deletes the
 * windows while the hooks are still set, then clears the hooks and checks that every queue was
 * used up.
 */
#include "tests/support/testapp.h"
#include "tests/support/builders.h"

#include "data/dbpassword.h"
#include "platform/dbgrideh.h"
#include "platform/drawer.h"
#include "platform/environment.h"
#include "platform/modal.h"
#include "platform/reportprinter.h"
#include "platform/terminator.h"
#include "shell/login.h"
#include "shell/mainfrm.h"
#include "shell/startup.h"

#include <QAbstractItemModel>
#include <QImage>
#include <QLayout>
#include <QRegion>
#include <QSet>
#include <QApplication>
#include <QTest>

void AppTest::SetUp()
{
    // The base data fixture is set up before any hook. TearDown reverses this order and tears the
    // data fixture down only after the windows are gone.
    DataTest::SetUp();
    platform::resetTermination();
    platform::setTerminateHook([this] { ++m_terminations; });
    platform::setMessageHook([this](const platform::Message &m) {
        m_messages.push_back(m);
        // A box with only OK never takes a scripted answer, so a test scripts only its questions.
        if (m.buttons == platform::Buttons::Ok)
            return platform::Answer::Ok;
        if (m_answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << m.text.toStdString();
            // An unscripted question gets the refusing choice: No for a yes/no box, Cancel
            // otherwise. The code under test then goes on, and the failure is still recorded.
            return m.buttons == platform::Buttons::YesNo ? platform::Answer::No : platform::Answer::Cancel;
        }
        const platform::Answer a = m_answers.front();
        m_answers.pop_front();
        return a;
    });
    platform::setModalHook([this](QDialog *d) {
        if (m_modals.empty()) {
            ADD_FAILURE() << "unexpected dialog: " << d->windowTitle().toStdString();
            return int(QDialog::Rejected);
        }
        auto fn = std::move(m_modals.front());
        m_modals.pop_front();
        // The dialog is shown before the scripted function runs, so its widgets are visible to
        // focus and key events. The function's return value becomes the dialog's result.
        d->show();
        const int r = fn(d);
        d->hide();
        return r;
    });
    platform::setFileDialogHook([this](platform::FileDialogRequest &r) {
        if (m_fileDialogs.empty()) {
            ADD_FAILURE() << "unexpected file dialog: " << r.objectName.toStdString();
            // Returning false makes the dialog look cancelled to the caller.
            return false;
        }
        auto fn = std::move(m_fileDialogs.front());
        m_fileDialogs.pop_front();
        return fn(r);
    });

    // No test reaches a real printer or drawer.
    platform::setPrintHook([this](const platform::Report &r) { m_printed.push_back(r); });
    platform::setDrawerSink([this](const QString &port, const QByteArray &bytes) { m_pulses.emplace_back(port, bytes); });
}

void AppTest::TearDown()
{
    // MAIN and loginform are set by createMain. They are nulled so that a test which never calls
    // createMain does not delete them twice.
    delete MAIN;
    MAIN = nullptr;
    delete loginform;
    loginform = nullptr;
    // Pairs with createRunLongDialogs at the end of createMain.
    destroyRunLongDialogs();
    QApplication::closeAllWindows();
    // Runs the events queued by the closing windows before the data fixture goes away.
    QCoreApplication::processEvents();
    DataTest::TearDown();
    platform::setMessageHook({});
    platform::setModalHook({});
    platform::setFileDialogHook({});
    platform::setTerminateHook({});
    platform::setPictureLoader({});
    platform::setPrintHook({});
    platform::setDrawerSink({});
    platform::resetTermination();
    // A leftover answer means the code asked fewer questions than the test scripted.
    EXPECT_TRUE(m_answers.empty()) << "scripted answers left unused";
    EXPECT_TRUE(m_modals.empty()) << "scripted dialogs left unused";
    EXPECT_TRUE(m_fileDialogs.empty()) << "scripted file dialogs left unused";
}

void AppTest::chooseFile(const QString &name, int filterIndex)
{
    onFileDialog([name, filterIndex](platform::FileDialogRequest &r) {
        r.fileName = name;
        r.filterIndex = filterIndex;
        return true;
    });
}

QStringList AppTest::messageTexts() const
{
    QStringList out;
    for (const auto &m : m_messages)
        out << m.text;
    return out;
}

void AppTest::createMain(const QString &operatorNo, const QString &name, const QString &password)
{
    loginform = new Tloginform;
    loginform->OperatorNo = operatorNo;
    loginform->OperatorName = name;
    // The plain stored form of older databases: no slow hash for every test.
    loginform->OperatorPasswordHash = password;
    MAIN = new TMAIN;
    MAIN->applyRights(operatorNo);
    MAIN->show();
    if (!m_keepStartupTimer)
        MAIN->Timer1->stop();
    createRunLongDialogs();
}

void AppTest::addOperator(const QString &no, const QString &name, const QString &password, const QStringList &rights)
{
    build::Operator(no).name(name).passwordHash(data::HashOperatorPassword(password)).add();
    // xuhao is pre-incremented, so the rights get 101, 102, … in list order.
    int xuhao = 100;
    for (const QString &r : rights)
        build::Right(++xuhao, no, r).add();
}

void pressKey(QWidget *w, int key, Qt::KeyboardModifiers mods)
{
    QTest::keyClick(w, Qt::Key(key), mods);
}

void typeText(QWidget *w, const QString &text) { QTest::keyClicks(w, text); }

void expectEnterWalks(const QList<QWidget *> &order)
{
    if (order.isEmpty())
        return;
    order.front()->setFocus();
    // Stops at the second-to-last control, because Enter in the last one has no expected target.
    for (qsizetype i = 0; i + 1 < order.size(); ++i) {
        pressKey(order[i], Qt::Key_Return);
        const QWidget *focus = QApplication::focusWidget();
        EXPECT_EQ(focus, order[i + 1]) << "Enter in " << order[i]->objectName().toStdString() << " went to "
                                       << (focus ? focus->objectName().toStdString() : "nothing");
        // Stops at the first wrong step, so later steps do not add failures that only follow from
        // it.
        if (focus != order[i + 1])
            return;
    }
}

QList<QStringList> shownRows(platform::DBGridEh *grid)
{
    QAbstractItemModel *m = grid->model();
    // Fetches every batch first, so rowCount counts the whole result and not only the first batch.
    while (m->canFetchMore({}))
        m->fetchMore({});
    QList<QStringList> rows;
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < m->columnCount(); ++c)
            row << m->index(r, c).data().toString();
        rows << row;
    }
    return rows;
}

void expectHidesWhatIsUnder(QWidget *box)
{
    ASSERT_TRUE(box->isVisible());
    ASSERT_NE(box->layout(), nullptr);
    QWidget *form = box->parentWidget();
    // Lets pending layout and paint events settle before the geometry is read.
    QApplication::processEvents();
    // Inside the box's frame and title, outside its own controls.
    QRegion free(box->layout()->contentsRect());
    for (QWidget *child : box->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child->isVisible())
            free -= child->geometry();
    // The free region is built in the box's coordinates. It is moved by the box's position into
    // the parent form's coordinates, because both grabs are taken of the form.
    free.translate(box->pos());
    ASSERT_FALSE(free.isEmpty());
    // Counts the distinct pixel values inside the free region of one grab.
    const auto colours = [&](const QImage &image) {
        QSet<QRgb> seen;
        for (const QRect &r : free)
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    seen.insert(image.pixel(x, y));
        return seen.size();
    };
    const QImage shown = form->grab().toImage();
    box->hide();
    const QImage under = form->grab().toImage();
    box->show();
    // If the form is one colour under the box, a single fill on top would prove nothing, so that
    // case fails first.
    ASSERT_GT(colours(under), 1) << "nothing under the box to show through";
    EXPECT_EQ(colours(shown), 1) << box->objectName().toStdString();
}
