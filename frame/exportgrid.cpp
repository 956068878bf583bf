#include "frame/exportgrid.h"

#include "data/sharedquery.h"
#include "platform/dbgrideh.h"
#include "platform/filedialog.h"
#include "platform/environment.h"
#include "platform/messagebox.h"
#include "platform/progress.h"

#include <QDir>
#include <QFileInfo>

platform::FileDialog *createExportDialog(QObject *owner)
{
    auto *d = new platform::FileDialog(platform::FileDialog::Kind::Save, owner);
    d->setObjectName(QStringLiteral("SaveDialog1"));
    d->setFilter(QStringLiteral("文本|*.TXT|CSV|*.CSV|HTLM|*.HTM|RTF|*.RTF|XLS|*.XLS"));
    d->setFilterIndex(5);
    d->setOverwritePrompt(true);
    return d;
}

std::optional<ExportChoice> exportChoice(int filterIndex)
{
    using F = platform::ExportFormat;
    switch (filterIndex) {
    case 1: return ExportChoice{F::Text, QStringLiteral("txt")};
    case 2: return ExportChoice{F::Csv, QStringLiteral("csv")};
    case 3: return ExportChoice{F::Html, QStringLiteral("htm")};
    case 4: return ExportChoice{F::Rtf, QStringLiteral("rtf")};
    case 5: return ExportChoice{F::Xls, QStringLiteral("xls")};
    default: return std::nullopt;
    }
}

QString exportFileName(const QString &chosen, const QString &extension)
{
    if (chosen.right(3).compare(extension, Qt::CaseInsensitive) == 0)
        return chosen;
    return chosen + u'.' + extension;
}

namespace {
// The operator pressed "取消": the file is not written.
struct ExportCanceled {};

// One forward pass over the rows, each written as it is read; the progress
// dialog shows when the pass takes more than a second. The rows go to a
// temporary file that replaces the chosen one only at the end, so the export
// can stop at any row: false when the operator stopped it.
bool exportWithProgress(platform::DBGridEh *grid, platform::ExportFormat format, const QString &name)
{
    platform::ExportTable table = grid->exportTable();
    const qint64 total = grid->source() ? grid->source()->gridTotalRows() : 0;
    platform::Progress progress(QStringLiteral("导出数据"), QStringLiteral("正在导出数据，请稍候……"), total,
                                platform::Progress::Cancel::Yes);
    const auto rows = table.forEachRow;
    qint64 done = 0;
    table.forEachRow = [&](const platform::ExportTable::RowFn &fn) {
        rows([&](const QVariantList &row) {
            fn(row);
            progress.setValue(++done);
            if (progress.wasCanceled())
                throw ExportCanceled{};
        });
    };
    try {
        platform::exportToFile(format, table, name);
    } catch (const ExportCanceled &) {
        return false;
    }
    return true;
}
} // namespace

void ExportGrid(platform::DBGridEh *grid, platform::FileDialog *dialog, data::SharedQuery *endCheck,
                const QString &proposedName, const QString &caption, const QString &message)
{
    if (endCheck && endCheck->eof())
        return;
    dialog->setFileName(proposedName);
    // The dialog opens in the program's folder, and a bare name is written there.
    dialog->setInitialDir(platform::programDir());
    if (!dialog->execute(grid ? grid->window() : nullptr))
        return;
    if (const auto choice = exportChoice(dialog->filterIndex())) {
        QString name = exportFileName(dialog->fileName(), choice->extension);
        if (QFileInfo(name).isRelative())
            name = QDir(platform::programDir()).filePath(name);
        // The dialog asked about the name as chosen; an extended name that
        // exists would be replaced without a word.
        if (name != dialog->fileName() && QFileInfo::exists(name)
            && !platform::askYesNo(QStringLiteral("%1 已存在。\n要替换它吗？").arg(QDir::toNativeSeparators(name)),
                                   QStringLiteral("确认另存为")))
            return;
        if (!exportWithProgress(grid, choice->format, name))
            return;
    }
    platform::messageBox(message, caption, platform::Icon::Information);
}
