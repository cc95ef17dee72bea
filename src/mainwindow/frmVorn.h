// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QWidget>
#include <functional>

#include "assessment/AssessmentState.h"
#include "common/Color.h"
#include "weightlog/WeightLog.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QTextEdit;
class QPushButton;
class QRadioButton;
class Announcer;
class ChartSurface;
class DropDownList;
class KeyFilter;
class MainMenu;

// The main window: inputs, commands and the result area with its two faces.
class frmVorn : public QWidget {
    Q_OBJECT
public:
    explicit frmVorn(QWidget* parent = nullptr);
    ~frmVorn() override;

    // ViewMode, the face of the result area in front: the result box txtAns ("T") or the
    // chart PicAns ("P").
    enum class View { ResultBox, Chart };

    // The result box's text exactly as the commands wrote it (CR LF kept) and its colour.
    const QString& AnsText() const { return m_ansText; }
    Rgb AnsColor() const { return m_ansColor; }
    View ViewMode() const { return m_viewMode; }
    const AssessmentState& State() const { return m_state; }
    ChartSurface* Surface() const { return PicAns; }
    MainMenu* Menu() const { return m_menu; }

    // Seams for tests: today's date and the answer to the new-log question.
    std::function<QDate()> Today = [] { return QDate::currentDate(); };
    std::function<bool(QWidget*)> AskNewLog;

protected:
    bool event(QEvent* event) override;

private:
    void BuildControls();
    void SetAnsText(const QString& text);
    void SetAnsColor(Rgb color);

    void optMan_Click();
    void optWom_Click();
    void cmdAns_Click();
    void cmdRun_Click();
    void cmdLoad_Click();
    void cmdSet_Click();
    void LoadSettings();
    void DrawChart();
    bool AskNewLogQuestion();
    void ShowHistoryWarning(const QString& text);

    QPushButton* cmdClean = nullptr;
    QPushButton* cmdSet = nullptr;
    QPushButton* cmdRun = nullptr;
    QGroupBox* fraRun = nullptr;
    QGroupBox* fraData = nullptr;
    QRadioButton* optMan = nullptr;
    QLineEdit* txtWeight = nullptr;
    QLineEdit* txtHigh = nullptr;
    QRadioButton* optWom = nullptr;
    QLabel* lblWeight = nullptr;
    QLabel* lblKg = nullptr;
    QLabel* lblCm = nullptr;
    QLabel* lblHigh = nullptr;
    QLabel* lblSex = nullptr;
    QGroupBox* fraAns = nullptr;
    QPushButton* cmdLoad = nullptr;
    QPushButton* cmdAns = nullptr;
    QTextEdit* txtAns = nullptr;
    ChartSurface* PicAns = nullptr;
    QGroupBox* fraMode = nullptr;
    DropDownList* cboMode = nullptr;
    QLabel* lblMode = nullptr;
    KeyFilter* m_keyFilter = nullptr;
    Announcer* m_announcer = nullptr;  // tells screen readers of each new result
    MainMenu* m_menu = nullptr;

    AssessmentState m_state;
    WeightLog m_log;
    View m_viewMode = View::ResultBox;
    bool m_placed = false;
    QString m_ansText;
    Rgb m_ansColor{0, 128, 0};
};
