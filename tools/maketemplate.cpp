// Writes the program folder's sample member workbook "会员档案.xls" when it
// is missing (a shop may have filled its own copy in): the column titles the
// member import reads, in an Excel 97-2003 sheet named "sheet1" made by the
// program's own XLS writer. The import window tells the operator to follow it.
#include "data/memberbook.h"
#include "platform/error.h"
#include "platform/gridexport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        err << "usage: maketemplate PROGRAM_FOLDER\n";
        return 2;
    }
    const QString path = QDir(args[1]).filePath(data::memberBookTemplateName());
    if (QFileInfo::exists(path))
        return 0;
    platform::ExportTable sheet;
    for (const char16_t *header : data::kMemberBookHeaders) {
        const QString title = QString::fromUtf16(header);
        sheet.titles << title;
        // Room for an 18-digit id, an address and a note as typed.
        sheet.widths << (title == u"证件号码" || title == u"地址" || title == u"备注" ? 150 : 90);
    }
    sheet.forEachRow = [](const platform::ExportTable::RowFn &) {};
    try {
        platform::exportToFile(platform::ExportFormat::Xls, sheet, path);
    } catch (const platform::Error &e) {
        err << "maketemplate: " << e.text() << "\n";
        return 1;
    }
    // A sample without member data: everyone who runs the program may read it
    // (exports are the owner's only).
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return 0;
}
