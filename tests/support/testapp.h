#pragma once
#include "platform/filedialog.h"
#include "platform/messagebox.h"
#include "platform/report.h"
#include "tests/support/datatest.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

class QWidget;
namespace platform {
class DBGridEh;
}

// The data fixture with the windows' side: scripted message boxes and
// dialogs, printed reports, drawer pulses and the main window.
class AppTest : public DataTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Message boxes: every box is logged; questions take the scripted answers
    // in order (an unscripted question fails the test).
    void answer(platform::Answer a) { m_answers.push_back(a); }
    const std::vector<platform::Message> &messages() const { return m_messages; }
    QStringList messageTexts() const;
    QString lastMessage() const { return m_messages.empty() ? QString() : m_messages.back().text; }
    void clearMessages() { m_messages.clear(); }

    // Modal dialogs: each scripted function takes the next dialog shown.
    void onModal(std::function<int(QDialog *)> fn) { m_modals.push_back(std::move(fn)); }
    int pendingModals() const { return int(m_modals.size()); }

    // Reports printed without a dialog, and drawer pulses (port, bytes).
    const std::vector<platform::Report> &printedReports() const { return m_printed; }
    const std::vector<std::pair<QString, QByteArray>> &drawerPulsesSent() const { return m_pulses; }

    // File dialogs: each scripted function answers the next save or open
    // dialog (sets the name and the filter entry; true for OK).
    void onFileDialog(std::function<bool(platform::FileDialogRequest &)> fn) { m_fileDialogs.push_back(std::move(fn)); }
    // Answers the next file dialog with this name and filter entry.
    void chooseFile(const QString &name, int filterIndex);

    // The program ending itself.
    int terminations() const { return m_terminations; }

    // Creates the main window without its start-up work, as if `operatorNo`
    // had logged in with `password`. Its one-shot reminder timer is stopped, so
    // the daily reminder never opens in the middle of another test, unless
    // keepStartupTimer() was called first.
    void createMain(const QString &operatorNo = QStringLiteral("0001"),
                    const QString &name = QStringLiteral("系统管理员"), const QString &password = QString());
    void keepStartupTimer() { m_keepStartupTimer = true; }
    // Adds an operator row (password stored in the hash form) with rights by name.
    void addOperator(const QString &no, const QString &name, const QString &password,
                     const QStringList &rights = {});

private:
    std::vector<platform::Message> m_messages;
    std::deque<platform::Answer> m_answers;
    std::deque<std::function<int(QDialog *)>> m_modals;
    std::deque<std::function<bool(platform::FileDialogRequest &)>> m_fileDialogs;
    int m_terminations = 0;
    bool m_keepStartupTimer = false;
    std::vector<platform::Report> m_printed;
    std::vector<std::pair<QString, QByteArray>> m_pulses;
};

// Sends a key press and release to a widget.
void pressKey(QWidget *w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier);
// Types text into a widget key by key.
void typeText(QWidget *w, const QString &text);
// Focuses the first control of `order`, then presses Enter in each control but
// the last and expects the focus to move to the next one.
void expectEnterWalks(const QList<QWidget *> &order);

// Every row a grid shows, as the texts of its cells (fetches the whole result).
QList<QStringList> shownRows(platform::DBGridEh *grid);

// A box that opens over its window's controls (a pick list) hides them: where
// its own controls leave it free, it shows one even fill, while the window
// under it shows more than one colour there.
void expectHidesWhatIsUnder(QWidget *box);
