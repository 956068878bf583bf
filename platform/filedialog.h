#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace platform {

// A save or open dialog (SaveDialog1, OpenDialog1): a filter list in the form
// "label|pattern|label|pattern", the entry chosen (numbered from 1) and the
// file name. Settings and the last choice stay with the window's instance.
class FileDialog : public QObject {
    Q_OBJECT
public:
    enum class Kind { Save, Open };

    explicit FileDialog(Kind kind, QObject *parent = nullptr);

    Kind kind() const { return m_kind; }
    void setFilter(const QString &filter) { m_filter = filter; }
    const QString &filter() const { return m_filter; }
    void setFilterIndex(int index) { m_filterIndex = index; }
    int filterIndex() const { return m_filterIndex; }
    void setFileName(const QString &name) { m_fileName = name; }
    const QString &fileName() const { return m_fileName; }
    void setTitle(const QString &title) { m_title = title; }
    const QString &title() const { return m_title; }
    void setInitialDir(const QString &dir) { m_initialDir = dir; }
    const QString &initialDir() const { return m_initialDir; }
    // Save dialogs ask before a chosen existing file is replaced (on by default).
    void setOverwritePrompt(bool on) { m_overwritePrompt = on; }
    bool overwritePrompt() const { return m_overwritePrompt; }

    // Shows the dialog; true when the operator confirmed a name, which is then
    // in fileName() with the chosen entry in filterIndex().
    bool execute(QWidget *parent = nullptr);

    // "文本|*.TXT|CSV|*.CSV" as the labels ("文本", "CSV") and the patterns.
    static QStringList filterLabels(const QString &filter);
    static QStringList filterPatterns(const QString &filter);

private:
    Kind m_kind;
    QString m_filter;
    int m_filterIndex = 1;
    QString m_fileName;
    QString m_title;
    QString m_initialDir;
    bool m_overwritePrompt = true;
};

// What a scripted file dialog sees and answers.
struct FileDialogRequest {
    FileDialog::Kind kind;
    QString objectName; // the dialog's designer name (SaveDialog1)
    QString title;
    QString filter;
    int filterIndex;  // in: preselected entry; out: the entry chosen
    QString fileName; // in: proposed name; out: the name chosen
    QString initialDir;
};

// Test seam: when set, no dialog is shown; the hook answers (true for OK).
using FileDialogHook = std::function<bool(FileDialogRequest &)>;
void setFileDialogHook(FileDialogHook hook);

} // namespace platform
