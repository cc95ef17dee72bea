// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/widgets/HistoryChartView.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <QPainter>

#include "common/Twips.h"

namespace {

// A canvas that keeps the calls and the font of each text, as the main chart draws them.
class PictureCanvas : public RecordingCanvas {
public:
    explicit PictureCanvas(ChartPicture& picture) : m_picture(picture) {}
    void SetBackColor(Rgb color) override { m_picture.Back = color; }
    void Clear() override {
        Calls.clear();
        m_picture.Fonts.clear();
    }
    void Finish() {
        m_picture.Calls = Calls;
        m_picture.Fonts.clear();
        for (const CanvasCall& c : Calls) {
            m_picture.Fonts.push_back(c.What == CanvasCall::Text ? ChartTextFont(c.FontSize)
                                                                 : QFont());
        }
    }

private:
    ChartPicture& m_picture;
};

}  // namespace

ChartPicture HistoryChartPicture(const QSize& size, const HistoryView::Selection& selection,
                                 const Star::ChartSettings& settings,
                                 const HistoryChart::Limits& limits,
                                 const HistoryChart::View& view) {
    ChartPicture picture;
    picture.Size = size;
    PictureCanvas canvas(picture);
    HistoryChart::Draw(canvas, double(size.width()) * Twips::kPerPixel,
                       double(size.height()) * Twips::kPerPixel, selection, settings, limits, view);
    canvas.Finish();
    return picture;
}

HistoryChartView::HistoryChartView(QWidget* parent) : QWidget(parent) {
    // Screen readers meet the view as a chart; its description says what it shows.
    AccessibleAsChart("HistoryChartView");
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // A drag draws again and again, and glibc keeps the freed blocks of every step resident
    // (megabytes at the 4 MiB bound): they go back once the drag rests, not at each step.
    m_trim.setSingleShot(true);
    m_trim.setInterval(250);
    connect(&m_trim, &QTimer::timeout, this, [this] {
        // The screen keeps the chart's pixels; a later paint makes the picture again.
        m_image = QImage();
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
    });
}

void HistoryChartView::ShowSelection(std::shared_ptr<const HistoryView::Selection> selection,
                                     const Star::ChartSettings& settings,
                                     const HistoryChart::Limits& limits,
                                     const HistoryChart::View& view) {
    m_content = Content::Chart;
    m_selection = std::move(selection);
    if (!m_selection) m_selection = std::make_shared<const HistoryView::Selection>();
    m_settings = settings;
    m_limits = limits;
    m_view = view;
    m_view.Title.clear();  // the window names the range beside the chart
    Redraw();
}

ChartPicture HistoryChartView::TitledPicture(const QString& title) const {
    if (m_content != Content::Chart) return m_picture;
    HistoryChart::View view = m_view;
    view.Title = title;
    return HistoryChartPicture(size(), *m_selection, m_settings, m_limits, view);
}

void HistoryChartView::ShowMessage(const QString& message, const Star::ChartSettings& settings) {
    m_content = Content::Message;
    m_selection.reset();
    m_message = message;
    m_settings = settings;
    Redraw();
}

void HistoryChartView::Redraw() {
    m_picture = ChartPicture();
    m_picture.Size = size();
    PictureCanvas canvas(m_picture);
    const double across = double(width()) * Twips::kPerPixel;
    const double down = double(height()) * Twips::kPerPixel;
    if (m_content == Content::Chart) {
        HistoryChart::Draw(canvas, across, down, *m_selection, m_settings, m_limits, m_view);
    } else if (m_content == Content::Message) {
        HistoryChart::DrawMessage(canvas, m_settings, m_message);
    }
    canvas.Finish();
    m_image = QImage();
    update();
}

void HistoryChartView::HandBackFreed() {
    m_trim.start();
}

void HistoryChartView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Redraw();
    HandBackFreed();
}

void HistoryChartView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const qreal ratio = devicePixelRatioF();
    // Made again for a new size or another screen's pixel ratio.
    if (m_image.isNull() || m_image.devicePixelRatio() != ratio ||
        m_image.size() != (QSizeF(size()) * ratio).toSize()) {
        m_image = PictureImage(m_picture, ratio);
    }
    painter.drawImage(QPoint(0, 0), m_image);
    // The Tab stop shows where it is: a frame in the selection colour, drawn over the chart
    // on screen only, never into a saved picture.
    if (hasFocus()) {
        QPen pen(palette().color(QPalette::Highlight), 2);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

void HistoryChartView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void HistoryChartView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}
