// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/Fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace {

struct MingFamilies {
    QStringList Families;
    bool Installed = false;
};

// The Ming families in order of preference, narrowed once to those this system has. A family
// that is missing is not free to ask for: each face and script then costs a fontconfig
// fallback search (about 3 M instructions each, four at start-up) before the next family
// is tried. The font database is filled at the first use of any font anyway, so reading its
// family list here costs next to nothing. When none of them is installed, the whole list
// goes to the font system, which may still substitute something suitable.
const MingFamilies& Families() {
    static const MingFamilies families = [] {
        const QStringList preferred{QStringLiteral("新細明體"), QStringLiteral("PMingLiU"),
                                    QStringLiteral("AR PL UMing TW"),
                                    QStringLiteral("Noto Serif CJK TC")};
        const QStringList installed = QFontDatabase::families();
        QStringList present;
        for (const QString& family : preferred) {
            if (installed.contains(family, Qt::CaseInsensitive)) present.append(family);
        }
        if (present.isEmpty()) return MingFamilies{preferred, false};
        return MingFamilies{present, true};
    }();
    return families;
}

// Faces with the Traditional Chinese forms, sans first as user-interface text is, those this
// system has. fontconfig otherwise picks the Han face by the locale's language, and under
// C.UTF-8 that is a Japanese one (糸, 錄 and 說 in their Japanese forms).
const QStringList& TraditionalFamilies() {
    static const QStringList families = [] {
        const QStringList preferred{
            QStringLiteral("Noto Sans CJK TC"),   QStringLiteral("Noto Sans TC"),
            QStringLiteral("Source Han Sans TC"), QStringLiteral("微軟正黑體"),
            QStringLiteral("新細明體"),           QStringLiteral("PMingLiU"),
            QStringLiteral("AR PL UMing TW"),     QStringLiteral("Noto Serif CJK TC")};
        const QStringList installed = QFontDatabase::families();
        QStringList present;
        for (const QString& family : preferred) {
            if (installed.contains(family, Qt::CaseInsensitive)) present.append(family);
        }
        return present;
    }();
    return families;
}

QFont PlainUiFont() {
    QFont font(QStringLiteral("Sans Serif"), 9);
    font.setResolveMask(QFont::AllPropertiesResolved);
    return font;
}

}  // namespace

QFont WithTraditionalForms(const QFont& font) {
    QFont out = font;
    // The face the font resolves to by itself first: a family list is taken family by family,
    // and an alias such as "Sans Serif" is no family, so the Chinese face would take the Latin
    // letters too.
    QStringList families{QFontInfo(font).family()};
    for (const QString& f : font.families()) {
        if (!families.contains(f, Qt::CaseInsensitive)) families << f;
    }
    for (const QString& f : TraditionalFamilies()) {
        if (!families.contains(f, Qt::CaseInsensitive)) families << f;
    }
    out.setFamilies(families);
    return out;
}

QFont MingFont(double pointSize, bool bold) {
    const MingFamilies& ming = Families();
    // Its families are replaced below: the Traditional faces need not be looked up for it.
    QFont font = PlainUiFont();
    font.setFamilies(ming.Families);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    // Each of these faces holds Big5 and Latin, every character the program writes, so there
    // is nothing to take from other fonts: without merging Qt skips the two fallback searches
    // (one for Latin, one for Han) that each face would cost at start-up, about 6.6 M
    // instructions. A substituted face may lack characters and keeps merging.
    if (ming.Installed) font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

QFont UiFont() {
    QFont font = WithTraditionalForms(PlainUiFont());
    font.setResolveMask(QFont::AllPropertiesResolved);
    return font;
}
