#pragma once
#include "platform/gridexport.h"

#include <QString>
#include <optional>

class QObject;
namespace data {
class SharedQuery;
}
namespace platform {
class DBGridEh;
class FileDialog;
} // namespace platform

// The save dialog of an exporting list window (SaveDialog1): the five formats,
// XLS preselected. The window keeps it, so the entry chosen last stays.
platform::FileDialog *createExportDialog(QObject *owner);

// The format and extension of a filter entry (numbered from 1); none for any
// other entry.
struct ExportChoice {
    platform::ExportFormat format;
    QString extension;
};
std::optional<ExportChoice> exportChoice(int filterIndex);

// The name the file is written under: "." and the extension are appended when
// the last three characters of the chosen name differ from the extension,
// ignoring case ("report.CSV" stays, "report.txt" becomes "report.txt.csv").
QString exportFileName(const QString &chosen, const QString &extension);

// The export button of a list window: every row of the grid's data set to a
// file the operator chooses, then the window's message. With `endCheck`, a
// query at its end of data stops it before the dialog.
void ExportGrid(platform::DBGridEh *grid, platform::FileDialog *dialog, data::SharedQuery *endCheck,
                const QString &proposedName, const QString &caption, const QString &message);
