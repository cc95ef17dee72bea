// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/widgets/HistoryPrint.h"

#include <algorithm>

#include <QBuffer>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include "common/FileError.h"
#include "common/SafeFile.h"
#include "weightlog/DataFiles.h"
#include "widgets/Fonts.h"
#include "widgets/SaveDialog.h"

namespace {

// Layout in points (1/72 inch); the device's own units are found from its resolution.
constexpr qreal kGap = 10;
constexpr qreal kColumnGap = 18;

QFont ReportFont(qreal points, bool bold = false) {
    QFont f = MingFont(points);
    f.setBold(bold);
    return f;
}

// A cursor over one page: callers think in points from the top left, and each method converts to
// device units when it draws. Text and Rule leave the cursor where it is, while Down, Chart and
// NewPage move it. The painter must already be active on the same device.
class Layout {
public:
    // At 300 dpi a point is 300 / 72 = 4.17 device units, so a gap of 10 points becomes about 42.
    Layout(QPagedPaintDevice& device, QPainter& painter)
        : m_device(device), m_painter(painter), m_unit(device.logicalDpiY() / 72.0) {
        m_width = device.width() / m_unit;
        m_height = device.height() / m_unit;
    }
    qreal Width() const { return m_width; }
    qreal Left() const { return m_height - m_y; }  // room left on the page
    qreal Y() const { return m_y; }
    void Down(qreal points) { m_y += points; }
    // The cursor returns to the top even if the device refuses the page, so a caller has to stop
    // drawing on false.
    bool NewPage() {
        m_y = 0;
        return m_device.newPage();
    }
    // One line of text at x; returns its height.
    qreal Text(qreal x, const QString& text, const QFont& font, qreal width = -1) {
        m_painter.setFont(font);
        m_painter.setPen(Qt::black);
        // Metrics are taken against the device, since a font measured for the screen would give
        // wrong heights and widths at print resolution.
        const QFontMetricsF metrics(font, &m_device);
        const qreal height = metrics.height() / m_unit;
        // A negative width means up to the right edge: x = 100 on a page 510 points wide leaves a
        // box of 410.
        const QRectF box(x * m_unit, m_y * m_unit, (width < 0 ? m_width - x : width) * m_unit,
                         height * m_unit);
        m_painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        return height;
    }
    qreal TextWidth(const QString& text, const QFont& font) const {
        return QFontMetricsF(font, &m_device).horizontalAdvance(text) / m_unit;
    }
    qreal LineHeight(const QFont& font) const {
        return QFontMetricsF(font, &m_device).height() / m_unit;
    }
    // Fits the picture to the full page width and keeps its proportions: 520 x 260 on 510 points
    // is scaled by 0.98 and takes 255 points of height. The picture's width is a divisor, so an
    // empty chart must be kept out by the caller.
    void Chart(const ChartPicture& chart) {
        const qreal scale = m_width / chart.Size.width();
        m_painter.save();
        m_painter.translate(0, m_y * m_unit);
        m_painter.scale(scale * m_unit, scale * m_unit);
        PaintPicture(m_painter, chart);
        // Without the restore, all later text and rules would be shifted and scaled like the
        // chart.
        m_painter.restore();
        m_y += chart.Size.height() * scale;
    }
    void Rule(qreal x1, qreal x2) {
        m_painter.setPen(QPen(Qt::black, 0.5 * m_unit));
        m_painter.drawLine(QPointF(x1 * m_unit, m_y * m_unit), QPointF(x2 * m_unit, m_y * m_unit));
    }

private:
    QPagedPaintDevice& m_device;
    QPainter& m_painter;
    qreal m_unit;  // device units per point
    qreal m_width = 0, m_height = 0;
    qreal m_y = 0;
};

}  // namespace

// Heading, chart, figures and table share one cursor from top to bottom, and only the table starts
// new pages.
bool PaintReport(QPagedPaintDevice& device, const HistoryReport::Content& c,
                 const ChartPicture& chart) {
    QPainter painter;
    if (!painter.begin(&device)) return false;
    painter.setRenderHint(QPainter::Antialiasing);
    Layout page(device, painter);

    page.Down(page.Text(0, c.Name, ReportFont(16, true)));
    page.Down(4);
    page.Down(page.Text(0, c.Range, ReportFont(11)));
    page.Down(page.Text(0, c.Display + QStringLiteral("　") + c.Printed, ReportFont(10)));
    page.Down(kGap);
    if (!chart.IsNull()) {
        page.Chart(chart);
        page.Down(kGap);
    }

    // 統計 in two columns of captions and values.
    const QFont figureFont = ReportFont(10);
    page.Down(page.Text(0, QStringLiteral("統計"), ReportFont(11, true)));
    page.Down(2);
    // The widest caption sets where the values begin, so they line up in both columns.
    qreal caption = 0;
    for (const auto& [name, value] : c.Figures) {
        caption = std::max(caption, page.TextWidth(name + QStringLiteral("："), figureFont));
    }
    // An odd count puts the extra figure on the left: 5 figures give 3 and 2.
    const std::size_t half = (c.Figures.size() + 1) / 2;
    const qreal columnWidth = page.Width() / 2;
    const qreal top = page.Y();
    qreal bottom = top;
    for (std::size_t i = 0; i < c.Figures.size(); ++i) {
        const qreal x = i < half ? 0 : columnWidth;
        const qreal y = top + qreal(i < half ? i : i - half) * page.LineHeight(figureFont);
        // The step is negative when the right column starts: with 5 figures, i = 3 goes back up to
        // row 0.
        page.Down(y - page.Y());
        page.Text(x, c.Figures[i].first + QStringLiteral("："), figureFont, caption);
        page.Down(page.Text(x + caption, c.Figures[i].second, figureFont, columnWidth - caption));
        bottom = std::max(bottom, page.Y());
    }
    // The cursor was left at the end of the last figure, which may be the shorter column; the
    // table has to start below the deeper one.
    page.Down(bottom - page.Y() + kGap);

    // The table in as many side-by-side columns as fit the page's width.
    const QFont cellFont = ReportFont(9);
    const QFont headFont = ReportFont(9, true);
    std::vector<qreal> widths;
    for (int k = 0; k < c.Header.size(); ++k) {
        qreal w = page.TextWidth(c.Header[k], headFont);
        for (const QStringList& row : c.Rows) {
            // Every row is measured, not just the first page's, so the columns keep their widths
            // throughout. A row may have fewer cells than the header.
            if (k < row.size()) w = std::max(w, page.TextWidth(row[k], cellFont));
        }
        widths.push_back(w + 8);
    }
    qreal groupWidth = 0;
    for (qreal w : widths) groupWidth += w;
    // One more gap is added to the page width because n groups need only n - 1 gaps. With 510
    // points and groups of 150, (510 + 18) / (150 + 18) gives 3, which take 486. A group too wide
    // for the page still gets one column.
    const int groups = std::max(1, int((page.Width() + kColumnGap) / (groupWidth + kColumnGap)));
    const qreal rowHeight = page.LineHeight(cellFont) + 1;
    // Draws at the cursor without moving it; cells beyond the header's columns are dropped.
    const auto drawRow = [&](qreal x, const QStringList& cells, const QFont& font) {
        qreal at = x;
        for (int k = 0; k < cells.size() && k < int(widths.size()); ++k) {
            page.Text(at, cells[k], font, widths[std::size_t(k)]);
            at += widths[std::size_t(k)];
        }
    };
    std::size_t next = 0;
    bool first = true;
    // The first pass runs even without rows, so an empty table still shows its header.
    while (first || next < c.Rows.size()) {
        first = false;
        // A page's table: the header once per column, then rows down each column in turn.
        if (page.Left() < rowHeight * 3) {
            if (!page.NewPage()) break;
        }
        const qreal tableTop = page.Y();
        const auto perColumn =
            std::max<std::size_t>(1, std::size_t((page.Left() - rowHeight - 2) / rowHeight));
        // `next` runs on across groups and pages. With 57 rows to a column, 100 rows fill the
        // first group, put 43 in the second and leave a third undrawn, header included.
        for (int g = 0; g < groups && (next < c.Rows.size() || g == 0); ++g) {
            const qreal x = qreal(g) * (groupWidth + kColumnGap);
            page.Down(tableTop - page.Y());
            drawRow(x, c.Header, headFont);
            page.Down(rowHeight);
            page.Rule(x, x + groupWidth);
            page.Down(2);
            for (std::size_t r = 0; r < perColumn && next < c.Rows.size(); ++r, ++next) {
                drawRow(x, c.Rows[next], cellFont);
                page.Down(rowHeight);
            }
        }
        // A page is added only while rows remain, so the report does not end on a blank one.
        if (next < c.Rows.size() && !page.NewPage()) break;
    }
    return painter.end();
}

bool WriteReportPdf(const QString& path, const HistoryReport::Content& content,
                    const ChartPicture& chart, QString& problem) {
    // Made in memory and written through the safe save: a failed report leaves no half file
    // and an old file of that name whole.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    writer.setResolution(300);
    writer.setTitle(content.Name + QStringLiteral("　") + content.Range);
    writer.setCreator(QStringLiteral("Vornix"));
    // PaintReport ends its painter, which completes the PDF; only then does the buffer hold the
    // whole document to save.
    if (!PaintReport(writer, content, chart)) {
        problem = QStringLiteral("無法產生報表");
        return false;
    }
    buffer.close();
    if (const FileResult written = SafeFile::WriteWhole(path, buffer.data()); !written) {
        problem = FileProblemText(written.Error());
        return false;
    }
    return true;
}

// A PDF with a file name goes through WriteReportPdf, with that function's A4 page and margins
// rather than the printer's; other output is painted straight to the printer. `problem` is set
// only when the result is false.
bool PrintReportTo(QPrinter& printer, const HistoryReport::Content& content,
                   const ChartPicture& chart, QString& problem) {
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        // QPrinter would truncate the file before the first page: a data file would be lost.
        const QString path = printer.outputFileName();
        if (IsDataFile(path, DataFiles())) {
            problem = QStringLiteral("%1 是本程式自己的資料檔，不能被取代")
                          .arg(QFileInfo(path).fileName());
            return false;
        }
        return WriteReportPdf(path, content, chart, problem);
    }
    if (!PaintReport(printer, content, chart)) {
        problem = QStringLiteral("無法列印報表");
        return false;
    }
    return true;
}

// A slash would read as a folder separator where the name is used for a file, so "a/b" becomes
// "a-b".
QString PrintDocName(const HistoryReport::Content& content) {
    QString name = content.Name + QStringLiteral("　") + content.Range;
    return name.replace(QLatin1Char('/'), QLatin1Char('-'));
}
