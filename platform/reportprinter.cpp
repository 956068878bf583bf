#include "platform/reportprinter.h"

#include "platform/error.h"
#include "platform/filedialog.h"
#include "platform/guard.h"
#include "platform/modal.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QToolBar>
#include <QAction>
#include <algorithm>
#include <map>
#include <memory>

namespace platform {

namespace {
PrintHook &hook()
{
    static PrintHook h;
    return h;
}

void preparePrinter(QPrinter &printer, const Report &report)
{
    printer.setDocName(report.title);
    printer.setFullPage(true);
    setUpPage(report, printer);
}
} // namespace

void setPrintHook(PrintHook h) { hook() = std::move(h); }

void printReport(const Report &report)
{
    if (hook()) {
        hook()(report);
        return;
    }
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        throw Error(QStringLiteral("没有找到默认打印机，无法打印“%1”！请先在系统中安装打印机并设为默认打印机。")
                        .arg(report.title));
    QPrinter printer(info, QPrinter::HighResolution);
    preparePrinter(printer, report);
    if (!paintReport(report, printer) || printer.printerState() == QPrinter::Error)
        throw Error(QStringLiteral("打印机“%1”无法打印“%2”！").arg(info.printerName(), report.title));
}

ReportPreview::ReportPreview(Report report, QPrinter *printer, QWidget *parent, bool offerXls)
    : QPrintPreviewDialog(printer, parent), m_report(std::move(report))
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(QStringLiteral("打印预览 - %1").arg(m_report.title));
    fitToScreen();
    connect(this, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter *p) { paintReport(m_report, *p); });
    // The whole page in view: fitting to the width lets the scroll bar come and
    // go with the zoom, and the preview can then rescale itself endlessly.
    if (auto *view = findChild<QPrintPreviewWidget *>())
        view->fitInView();
    // Qt's own Print button lets the print dialog put the printer's default
    // paper (A4) back; ours sets the report's sheet again after the dialog.
    const QString printText = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    for (QToolBar *bar : findChildren<QToolBar *>())
        for (QAction *a : bar->actions())
            if (a->text() == printText && !m_print) {
                m_print = a;
                a->disconnect(this);
                connect(a, &QAction::triggered, this, [this] { runGuarded([this] { print(); }); });
            }
    if (offerXls) {
        m_saveXls = new QAction(QStringLiteral("保存为XLS"), this);
        m_saveXls->setObjectName(QStringLiteral("SaveXls"));
        connect(m_saveXls, &QAction::triggered, this, [this] { runGuarded([this] { saveXls(); }); });
        if (auto *bar = findChild<QToolBar *>())
            bar->addAction(m_saveXls);
    }
}

void ReportPreview::fitToScreen()
{
    QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    QSize size(720, 800);
    if (screen) {
        // Room for the window manager's title bar and frame.
        const QRect room = screen->availableGeometry().adjusted(0, 0, -16, -48);
        size = size.boundedTo(room.size());
        resize(size);
        move(room.left() + (room.width() - size.width()) / 2, room.top());
        return;
    }
    resize(size);
}

void ReportPreview::print()
{
    QPrinter &p = *printer();
    if (p.outputFormat() == QPrinter::NativeFormat) {
        QPrintDialog dialog(&p, this);
        if (runModal(&dialog) != QDialog::Accepted)
            return;
    } else {
        // No printer here: the preview prints to a PDF file.
        FileDialog dialog(FileDialog::Kind::Save, this);
        dialog.setObjectName(QStringLiteral("PrintToFile"));
        dialog.setFilter(QStringLiteral("PDF|*.PDF"));
        dialog.setFileName(m_report.title);
        if (!dialog.execute(this))
            return;
        QString name = dialog.fileName();
        if (!name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
            name += QStringLiteral(".pdf");
        p.setOutputFileName(name);
    }
    preparePrinter(p, m_report);
    if (!paintReport(m_report, p) || p.printerState() == QPrinter::Error)
        throw Error(QStringLiteral("无法打印“%1”！").arg(m_report.title));
    accept();
}

void ReportPreview::saveXls()
{
    FileDialog dialog(FileDialog::Kind::Save, this);
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setFilter(QStringLiteral("XLS|*.XLS"));
    dialog.setFileName(m_report.title);
    if (!dialog.execute(this))
        return;
    QString name = dialog.fileName();
    if (!name.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive))
        name += QStringLiteral(".xls");
    exportToFile(ExportFormat::Xls, reportTable(m_report), name);
}

ExportTable reportTable(const Report &report)
{
    // Items of a band that share a top edge make one row, left to right.
    auto rows = std::make_shared<QList<QVariantList>>();
    int columns = 1;
    for (const ReportBand &band : report.bands) {
        // The title heads the sheet; page headers and footers belong to the paper.
        if (band.kind == BandKind::Title || band.kind == BandKind::PageHeader || band.kind == BandKind::PageFooter)
            continue;
        std::map<double, std::vector<const ReportItem *>> lines;
        for (const ReportItem &item : band.items)
            if (!item.text.isEmpty())
                lines[item.rect.top()].push_back(&item);
        for (auto &[top, items] : lines) {
            std::stable_sort(items.begin(), items.end(), [](const ReportItem *a, const ReportItem *b) {
                return a->rect.left() < b->rect.left();
            });
            QVariantList row;
            for (const ReportItem *item : items) {
                // Numbers as numbers, as long as they read back unchanged ("0001" stays text).
                bool ok = false;
                const double v = item->text.toDouble(&ok);
                if (ok && QString::number(v, 'g', 15) == item->text)
                    row << v;
                else
                    row << item->text;
            }
            columns = std::max(columns, int(row.size()));
            *rows << row;
        }
    }
    ExportTable t;
    t.titles = QStringList(columns, QString());
    t.titles[0] = report.title;
    t.forEachRow = [rows](const ExportTable::RowFn &fn) {
        for (const QVariantList &row : *rows)
            fn(row);
    };
    return t;
}

void previewReport(const Report &report, QWidget *parent, bool offerXls)
{
    // Without a printer Qt previews for a PDF file, and printing from the
    // preview then asks where to save it.
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer, report);
    ReportPreview preview(report, &printer, parent ? parent : QApplication::activeWindow(), offerXls);
    runModal(&preview);
}

} // namespace platform
