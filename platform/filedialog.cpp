/*
 * Shows a save or open dialog from the settings a FileDialog instance keeps, and stores the
 * operator's choice back in it. With a hook installed, execute hands the hook a FileDialogRequest
 * and no window appears. Otherwise it builds Qt's own, non-native dialog, turns the
 * "label|pattern" filter into Qt name filters, and relabels and resizes the detail view's columns.
 * The file name and filter entry change only when the choice is confirmed.
 */
#include "platform/filedialog.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>

namespace platform {

namespace {
FileDialogHook &hook()
{
    static FileDialogHook h;
    return h;
}

// The file list's type and date columns as the program's locale (Chinese)
// writes them: Qt takes the dates from the system's locale (C under many
// services) and its translation has no word for a folder.
class ChineseColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        // Columns 2 and 3 of a QFileSystemModel are the type and the modification date; only their
        // shown text is replaced, and other roles and columns pass through.
        if (files && role == Qt::DisplayRole && (index.column() == 2 || index.column() == 3)) {
            const QModelIndex source = mapToSource(index);
            if (index.column() == 3)
                return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
            if (files->isDir(source))
                return QStringLiteral("文件夹");
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// The detail view's size, type and date columns fit what they show once a
// folder is read (Qt sizes them for short English texts, and cuts a Chinese
// date however wide the dialog); the name column takes the rest.
void fitDetailColumns(QFileDialog &dialog, QFileSystemModel *files)
{
    // The detail view exists under this name only in Qt's own dialog, which is why execute sets
    // DontUseNativeDialog first; when it is not found nothing is changed.
    auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!view || !files)
        return;
    view->header()->setStretchLastSection(false);
    view->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Runs after each folder is read, with the view as context so the connection ends with it;
    // column 0 stretches and is left out.
    QObject::connect(files, &QFileSystemModel::directoryLoaded, view, [view] {
        for (int column = 1; column < view->header()->count(); ++column)
            view->resizeColumnToContents(column);
    });
}
} // namespace

void setFileDialogHook(FileDialogHook h) { hook() = std::move(h); }

FileDialog::FileDialog(Kind kind, QObject *parent) : QObject(parent), m_kind(kind) {}

QStringList FileDialog::filterLabels(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList labels;
    // Parts are taken in pairs, so a trailing label without a pattern is dropped: "文本|*.TXT|CSV"
    // gives only "文本". filterPatterns pairs the same way, so both lists have the same length,
    // which the loop in execute relies on.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        labels << parts[i];
    return labels;
}

QStringList FileDialog::filterPatterns(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList patterns;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        patterns << parts[i + 1];
    return patterns;
}

bool FileDialog::execute(QWidget *parent)
{
    if (hook()) {
        // The hook works on a copy; only the file name and filter entry come back, and only when
        // it answers true.
        FileDialogRequest r{m_kind, objectName(), m_title, m_filter, m_filterIndex, m_fileName, m_initialDir};
        if (!hook()(r))
            return false;
        m_fileName = r.fileName;
        m_filterIndex = r.filterIndex;
        return true;
    }

    QFileDialog dialog(parent, m_title);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto *columns = new ChineseColumns(&dialog);
    dialog.setProxyModel(columns);
    // setProxyModel makes the dialog's file system model the proxy's source, so this cast finds it
    // only after that call.
    fitDetailColumns(dialog, qobject_cast<QFileSystemModel *>(columns->sourceModel()));
    dialog.setAcceptMode(m_kind == Kind::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(m_kind == Kind::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !m_overwritePrompt);
    const QStringList labels = filterLabels(m_filter);
    const QStringList patterns = filterPatterns(m_filter);
    QStringList filters;
    for (int i = 0; i < labels.size(); ++i) {
        QString pattern = patterns[i];
        // A label "文本" with patterns "*.TXT;*.CSV" becomes "文本 (*.TXT *.CSV)", Qt's form of a name
        // filter.
        pattern.replace(u';', u' ');
        filters << QStringLiteral("%1 (%2)").arg(labels[i], pattern);
    }
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        if (m_filterIndex >= 1 && m_filterIndex <= filters.size())
            dialog.selectNameFilter(filters[m_filterIndex - 1]);
    }
    if (!m_initialDir.isEmpty())
        dialog.setDirectory(m_initialDir);
    if (!m_fileName.isEmpty())
        dialog.selectFile(m_fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    m_fileName = dialog.selectedFiles().constFirst();
    // A filter not found in the list leaves the earlier entry number in place.
    const int chosen = int(filters.indexOf(dialog.selectedNameFilter()));
    if (chosen >= 0)
        m_filterIndex = chosen + 1;
    return true;
}

} // namespace platform
