// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsCommand.h"

#include "common/NumberText.h"
#include "common/Rounding.h"

// Turns stored settings into the dialog's working colours, and the dialog's entries back into a
// full set of settings. ConfirmSettings changes neither input: it returns the first refusal, or
// Store with the new settings for the caller to put in place. Blue parts are whole numbers in the
// settings, so they are widened here and rounded on the way back.
WorkingColorSet ColorsOf(const Star::ChartSettings& s) {
    return {s.VornRed, s.VornGreen, double(s.VornBlue), s.NiceRed, s.NiceGreen, double(s.NiceBlue),
            s.LinkRed, s.LinkGreen, double(s.LinkBlue), s.BackRed, s.BackGreen, double(s.BackBlue)};
}

SettingsOutcome ConfirmSettings(const SettingsEntries& e, const Star::ChartSettings& current) {
    using NumberText::ParseLeadingNumber;
    const double upLine = e.UpHeld ? current.UpLine : ParseLeadingNumber(e.UpText);
    const double downLine = e.DownHeld ? current.DownLine : ParseLeadingNumber(e.DownText);
    const std::int16_t showPoint =
        e.PanHeld ? current.ShowPoint : Rounding::ToInt16HalfEven(ParseLeadingNumber(e.PanText));

    SettingsOutcome out;
    // The limits are checked for custom mode only; in standard mode they are stored as entered.
    if (!e.Standard && (upLine < 35 || upLine > 150)) {
        out.What = SettingsOutcome::RefuseUp;
        return out;
    }
    // Equal limits pass: 60 and 60 are accepted, while an upper 50 with a lower 60 is refused
    // here.
    if (!e.Standard && (downLine < 35 || downLine > 150 || upLine < downLine)) {
        out.What = SettingsOutcome::RefuseDown;
        return out;
    }
    // Checked in both modes and after rounding, so 9.5 becomes 10 and passes.
    if (showPoint < 10 || showPoint > 30) {
        out.What = SettingsOutcome::RefusePan;
        return out;
    }

    Star::ChartSettings s = current;
    const WorkingColorSet& w = e.Colors;
    s.UpLine = upLine;
    s.DownLine = downLine;
    s.ShowPoint = showPoint;
    s.SetMode(e.Standard ? Star::LimitMode::Standard : Star::LimitMode::Custom);
    s.VornLine = Star::FlagText(e.VornLine);
    s.ShowNormal = Star::FlagText(e.ShowNormal);
    s.LinkAllPoint = Star::FlagText(e.LinkAllPoint);
    s.MarkOutPoint = Star::FlagText(e.MarkOutPoint);
    s.VornRed = w.VornRed;
    s.VornGreen = w.VornGreen;
    s.VornBlue = Rounding::ToInt16HalfEven(w.VornBlue);
    s.NiceRed = w.NiceRed;
    s.NiceGreen = w.NiceGreen;
    s.NiceBlue = Rounding::ToInt16HalfEven(w.NiceBlue);
    s.LinkRed = w.LinkRed;
    s.LinkGreen = w.LinkGreen;
    s.LinkBlue = Rounding::ToInt16HalfEven(w.LinkBlue);
    s.BackRed = w.BackRed;
    s.BackGreen = w.BackGreen;
    s.BackBlue = Rounding::ToInt16HalfEven(w.BackBlue);
    out.Settings = s;
    return out;
}
