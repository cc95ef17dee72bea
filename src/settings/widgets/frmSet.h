// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QPoint>
#include <cstdint>
#include <optional>

#include "settings/SettingsCommand.h"
#include "settings/Star.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class ClickableLabel;
class TextBox;
class KeyFilter;

// Lives for the whole run. Each opening's load resets EditTarget and WorkingColors;
// BarsLive keeps what it held when the dialog last closed.
struct frmSetState {
    std::int16_t EditTarget = 0;
    // "Y" (true): moving a bar edits the colour; "N", and before it is first set: it does not.
    bool BarsLive = false;
    WorkingColorSet WorkingColors;
};

// The run's one dialog state.
frmSetState& SettingsDialogState();

// The settings dialog "基本繪圖設定": edits `settings` and stores into it only on OK.
class frmSet : public QDialog {
    Q_OBJECT
public:
    frmSet(frmSetState& state, Star::ChartSettings& settings, QWidget* parent = nullptr);
    ~frmSet() override;

    // The load step of each opening; it also turns a ShowNormal other than "Y" into "N".
    void Load();
    // Puts the outer top-left corner there and keeps it there.
    void PlaceAt(QPoint outerTopLeft);
    // OK stored the settings but could not write the file.
    bool SaveFailed() const { return m_saveFailed; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Target {
        double* Red;
        double* Green;
        double* Blue;
        ClickableLabel* Swatch;
    };

    void BuildControls();
    bool TargetOf(int editTarget, Target& target);
    void PaintSwatch(ClickableLabel* swatch, double red, double green, double blue);
    void PaintSwatches(const WorkingColorSet& colors);
    void ShowEditTarget();
    void SetBars(double red, double green, double blue);
    void SetNumberText(QLineEdit* box, double value, bool& held);

    void OptionFocusChanged(QWidget* old, QWidget* now);
    void optNor_Click();
    void optUser_Click();
    void UpdateColorSwatch();
    void Swatch_Click(std::int16_t editTarget);
    void cmdUn_Click();
    void cmdYes_Click();
    void cmdNo_Click();

    frmSetState& m_state;
    Star::ChartSettings& m_settings;
    bool m_saveFailed = false;
    bool m_pinned = false;
    std::optional<Qt::FocusReason> m_optionTabbed;
    QPoint m_pin;
    std::optional<QPoint> m_correctedFrom;  // the last place a move was undone from
    // A stored number too long for its box: the box shows the nearest text it can hold and
    // the stored value stands until the box's text changes.
    bool m_upHeld = false;
    bool m_downHeld = false;
    bool m_panHeld = false;

    QGroupBox* fraColor = nullptr;
    QScrollBar* hsbB = nullptr;
    QScrollBar* hsbG = nullptr;
    QScrollBar* hsbR = nullptr;
    ClickableLabel* lblNsC = nullptr;
    QLabel* lblB = nullptr;
    QLabel* lblG = nullptr;
    QLabel* lblR = nullptr;
    ClickableLabel* lblBkC = nullptr;
    ClickableLabel* lblLkC = nullptr;
    ClickableLabel* lblVoC = nullptr;
    QLabel* lblBak = nullptr;
    QLabel* lblLnk = nullptr;
    QLabel* lblNic = nullptr;
    QLabel* lblVor = nullptr;
    QGroupBox* fraLine = nullptr;
    QCheckBox* chkVorn = nullptr;
    QRadioButton* optUser = nullptr;
    QRadioButton* optNor = nullptr;
    TextBox* txtUp = nullptr;
    TextBox* txtDown = nullptr;
    QLabel* lblKg1 = nullptr;
    QLabel* lblKg2 = nullptr;
    QLabel* lblUp = nullptr;
    QLabel* lblDown = nullptr;
    QGroupBox* fraDo = nullptr;
    QPushButton* cmdUn = nullptr;
    QPushButton* cmdNo = nullptr;
    QPushButton* cmdYes = nullptr;
    QGroupBox* fraMode = nullptr;
    QCheckBox* chkLinkPoint = nullptr;
    QCheckBox* chkOutPoint = nullptr;
    TextBox* txtPan = nullptr;
    QCheckBox* chkShowVor = nullptr;
    QLabel* lblPn2 = nullptr;
    KeyFilter* m_keyFilter = nullptr;
};

// The Click of "設定": builds the dialog anew over the main window's top-left corner and runs
// it modally against the live settings; warns after it closed when the file could not be written.
void OpenSettingsDialog(QWidget* mainWindow);
