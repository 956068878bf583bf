#include "tests/support/testapp.h"
#include "tests/support/builders.h"

#include "data/dbpassword.h"
#include "data/dm1frm.h"
#include "data/schema.h"
#include "platform/environment.h"
#include "platform/drawer.h"
#include "platform/modal.h"
#include "platform/reportprinter.h"
#include "platform/terminator.h"
#include "shell/login.h"
#include "shell/mainfrm.h"
#include "shell/startup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

const QString AppTest::kDatabasePassword = QStringLiteral("test-db-password");

namespace {
// One database made per test program; each test gets a copy.
QString templateDatabase()
{
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("template.mdb"));
        data::createDatabaseFile(path, AppTest::kDatabasePassword);
    }
    return path;
}
} // namespace

void AppTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    platform::setProgramDir(m_dir.path());
    QDir(m_dir.path()).mkpath(QStringLiteral("database"));
    QDir(m_dir.path()).mkpath(QStringLiteral("backup"));
    QDir(m_dir.path()).mkpath(QStringLiteral("image"));
    ASSERT_TRUE(QFile::copy(templateDatabase(), databasePath()));
    QFile::setPermissions(databasePath(), QFile::ReadOwner | QFile::WriteOwner);
    data::writeDatabasePassword(m_dir.path(), kDatabasePassword);

    platform::setFixedNow(QDateTime(QDate(2024, 3, 5), QTime(10, 30, 0)));
    platform::resetTermination();
    platform::setTerminateHook([this] { ++m_terminations; });
    platform::setMessageHook([this](const platform::Message &m) {
        m_messages.push_back(m);
        if (m.buttons == platform::Buttons::Ok)
            return platform::Answer::Ok;
        if (m_answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << m.text.toStdString();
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
        d->show();
        const int r = fn(d);
        d->hide();
        return r;
    });
    platform::setFileDialogHook([this](platform::FileDialogRequest &r) {
        if (m_fileDialogs.empty()) {
            ADD_FAILURE() << "unexpected file dialog: " << r.objectName.toStdString();
            return false;
        }
        auto fn = std::move(m_fileDialogs.front());
        m_fileDialogs.pop_front();
        return fn(r);
    });

    // No test reaches a real printer or drawer.
    platform::setPrintHook([this](const platform::Report &r) { m_printed.push_back(r); });
    platform::setDrawerSink([this](const QString &port, const QByteArray &bytes) { m_pulses.emplace_back(port, bytes); });

    DM1 = new TDM1;
    ASSERT_TRUE(DM1->ADOConnection1->open(databasePath(), kDatabasePassword));
}

void AppTest::TearDown()
{
    delete MAIN;
    MAIN = nullptr;
    delete loginform;
    loginform = nullptr;
    destroyRunLongDialogs();
    QApplication::closeAllWindows();
    QCoreApplication::processEvents();
    delete DM1;
    DM1 = nullptr;
    platform::setMessageHook({});
    platform::setModalHook({});
    platform::setFileDialogHook({});
    platform::setTerminateHook({});
    platform::setPictureLoader({});
    platform::setPrintHook({});
    platform::setDrawerSink({});
    platform::setFixedNow({});
    platform::resetTermination();
    EXPECT_TRUE(m_answers.empty()) << "scripted answers left unused";
    EXPECT_TRUE(m_modals.empty()) << "scripted dialogs left unused";
    EXPECT_TRUE(m_fileDialogs.empty()) << "scripted file dialogs left unused";
}

QString AppTest::folder() const { return m_dir.path() + u'/'; }
QString AppTest::databasePath() const { return folder() + QStringLiteral("database/database.mdb"); }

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

int AppTest::exec(const QString &sql, const QVariantList &values)
{
    return DM1->ADOConnection1->exec(sql, values);
}

QVariant AppTest::scalar(const QString &sql, const QVariantList &values)
{
    QSqlQuery q(DM1->ADOConnection1->database());
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        ADD_FAILURE() << q.lastError().text().toStdString();
        return {};
    }
    return q.next() ? q.value(0) : QVariant();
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
    int xuhao = 100;
    for (const QString &r : rights)
        build::Right(++xuhao, no, r).add();
}

void pressKey(QWidget *w, int key, Qt::KeyboardModifiers mods)
{
    QTest::keyClick(w, Qt::Key(key), mods);
}

void typeText(QWidget *w, const QString &text) { QTest::keyClicks(w, text); }
