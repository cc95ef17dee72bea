// SPDX-License-Identifier: GPL-3.0-or-later
// The analysis command and DrawControlChart on any box texts, log and settings file: no
// crash, no undefined behaviour, every coordinate finite, Height and Weight put back.

#include <cmath>
#include <cstdint>

#include <QByteArray>
#include <QString>

#include "CheckingCanvas.h"
#include "FuzzSupport.h"
#include "assessment/AnalysisCommand.h"
#include "settings/Star.h"
#include "weightlog/ControlChart.h"
#include "weightlog/WeightLog.h"

namespace {

using Fuzz::CheckingCanvas;
using Fuzz::InRange;

bool SameNumber(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

}  // namespace

// Input: two control bytes (sex, method index), then 0xFF-separated pieces: height text,
// weight text, method text, hwdata.csv, vxset.ini.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const int sex = data[0] % 4;  // 1 and 2 are the window's; others must not break anything
    const int methodIndex = static_cast<std::int8_t>(data[1]);
    const QByteArray rest(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
    const QString heightText = QString::fromLatin1(Fuzz::Piece(rest, 0));
    const QString weightText = QString::fromLatin1(Fuzz::Piece(rest, 1));
    const QString methodText = QString::fromUtf8(Fuzz::Piece(rest, 2));

    AssessmentState state;
    state.Sex = static_cast<Sex>(sex);
    const AnalysisOutcome analysis =
        RunAnalysis(state, heightText, weightText, methodIndex, methodText);
    if (analysis.What == AnalysisOutcome::ShowText) {
        VX_FUZZ_CHECK(!analysis.Result.Text.isEmpty());
        VX_FUZZ_CHECK(InRange(analysis.Result.Color));
    }

    const QString logPath = Fuzz::Scratch(QStringLiteral("hwdata.csv"));
    const QString settingsPath = Fuzz::Scratch(QStringLiteral("vxset.ini"));
    Fuzz::WriteRaw(logPath, Fuzz::Piece(rest, 3));
    Fuzz::WriteRaw(settingsPath, Fuzz::Piece(rest, 4));
    Star::ChartSettings settings;
    VX_FUZZ_CHECK(Star::LoadSettingsFile(settings, settingsPath));
    WeightLog log;
    VX_FUZZ_CHECK(LoadWeightLog(log, logPath));

    const double height = state.Height;
    const double weight = state.Weight;
    CheckingCanvas canvas;
    DrawControlChart(canvas, settings, state, log, methodIndex, methodText);
    VX_FUZZ_CHECK(canvas.Calls > 0);
    VX_FUZZ_CHECK(SameNumber(state.Height, height));
    // Mode "A" puts Weight back in single precision, the other modes do not touch it.
    VX_FUZZ_CHECK(state.Weight == weight || state.Weight == double(float(weight)));
    return 0;
}
