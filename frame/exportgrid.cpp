#include "frame/exportgrid.h"

#include "data/sharedquery.h"
#include "platform/dbgrideh.h"
#include "platform/filedialog.h"
#include "platform/messagebox.h"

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

void ExportGrid(platform::DBGridEh *grid, platform::FileDialog *dialog, data::SharedQuery *endCheck,
                const QString &proposedName, const QString &caption, const QString &message)
{
    if (endCheck && endCheck->eof())
        return;
    dialog->setFileName(proposedName);
    if (!dialog->execute(grid ? grid->window() : nullptr))
        return;
    if (const auto choice = exportChoice(dialog->filterIndex())) {
        const QString name = exportFileName(dialog->fileName(), choice->extension);
        // The dialog asked about the name as chosen; an extended name that
        // exists would be replaced without a word.
        if (name != dialog->fileName() && QFileInfo::exists(name)
            && !platform::askYesNo(QStringLiteral("%1 已存在。\n要替换它吗？").arg(QDir::toNativeSeparators(name)),
                                   QStringLiteral("确认另存为")))
            return;
        platform::exportToFile(choice->format, grid->exportTable(), name);
    }
    platform::messageBox(message, caption, platform::Icon::Information);
}
