// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include <QImage>
#include <QTimer>
#include <QWidget>

#include "chart/widgets/ChartPicture.h"
#include "history/HistoryChart.h"
#include "history/HistoryView.h"

// The chart drawn at `size` logical pixels, kept as calls to paint at any scale.
ChartPicture HistoryChartPicture(const QSize& size, const HistoryView::Selection& selection,
                                 const Star::ChartSettings& settings,
                                 const HistoryChart::Limits& limits,
                                 const HistoryChart::View& view);

// The history window's chart: drawn through the canvas at the widget's size, and kept as an
// image at the screen's pixel ratio, as the main chart is, so it is sharp at any scale.
class HistoryChartView : public QWidget {
    Q_OBJECT
public:
    explicit HistoryChartView(QWidget* parent = nullptr);

    // The selection is shared with the window rather than copied: at the 4 MiB bound each
    // copy of 全部 is several megabytes.
    void ShowSelection(std::shared_ptr<const HistoryView::Selection> selection,
                       const Star::ChartSettings& settings, const HistoryChart::Limits& limits,
                       const HistoryChart::View& view);
    void ShowMessage(const QString& message, const Star::ChartSettings& settings);

    // The chart at the widget's present size, to save.
    const ChartPicture& Picture() const { return m_picture; }
    // The same with a title line, for a saved chart; a message stays as it is.
    ChartPicture TitledPicture(const QString& title) const;

    QSize sizeHint() const override { return {520, 260}; }
    QSize minimumSizeHint() const override { return {200, 110}; }

    // Hands freed memory back to the system once the window rests (glibc keeps it otherwise).
    void HandBackFreed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void Redraw();

    enum class Content { Nothing, Chart, Message } m_content = Content::Nothing;
    std::shared_ptr<const HistoryView::Selection> m_selection;
    Star::ChartSettings m_settings;
    HistoryChart::Limits m_limits;
    HistoryChart::View m_view;
    QString m_message;
    ChartPicture m_picture;
    QImage m_image;
    QTimer m_trim;
};
