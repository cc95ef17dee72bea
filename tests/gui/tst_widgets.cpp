// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include <QApplication>
#include <QDirIterator>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyle>

#include "widgets/Application.h"
#include "widgets/Fonts.h"

namespace {

// Tests the program's font and style setup against the machine it runs on. The preference list
// below feeds both the check for an installed Ming face and the full-list font that MingFont must
// match in face, size and pixels. A small scanner collects the string literals of the sources, and
// the characters found are looked up in the font. The last test clears the process-wide pixmap
// cache and refills it, so its steps depend on their order.
const QStringList kPreferredMing{QStringLiteral("新細明體"), QStringLiteral("PMingLiU"),
                                 QStringLiteral("AR PL UMing TW"),
                                 QStringLiteral("Noto Serif CJK TC")};

// One match is enough. Case is ignored because family names may differ in it between systems.
bool MingInstalled() {
    const QStringList installed = QFontDatabase::families();
    for (const QString& family : kPreferredMing) {
        if (installed.contains(family, Qt::CaseInsensitive)) return true;
    }
    return false;
}

// Size and format are fixed, so two results can differ only in what was drawn. The fill is needed
// because a new QImage has undefined pixels, which would make equal texts compare unequal.
QImage Rendered(const QFont& font, const QString& text) {
    QImage image(240, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignLeft | Qt::AlignVCenter, text);
    return image;
}

// The text of every string literal in a C++ source, comments left out.
QString Literals(const QString& source) {
    QString texts;
    // One state per character keeps the contexts apart: a quote in a comment or in '"' opens no
    // string, and // inside a string starts no comment.
    enum { Code, String, Char, LineComment, BlockComment } state = Code;
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source[i];
        const QChar next = i + 1 < source.size() ? source[i + 1] : QChar();
        switch (state) {
            case Code:
                if (c == u'"')
                    state = String;
                else if (c == u'\'')
                    state = Char;
                else if (c == u'/' && next == u'/')
                    state = LineComment;
                else if (c == u'/' && next == u'*')
                    state = BlockComment, ++i;
                break;
            case String:
                // The character after a backslash is taken as it stands: \" adds a quote and stays
                // in the string, \n adds the letter n. A closing quote adds a line feed, which
                // keeps neighbouring literals apart.
                if (c == u'\\')
                    texts += source.mid(++i, 1);
                else if (c == u'"')
                    state = Code, texts += u'\n';
                else
                    texts += c;
                break;
            case Char:
                if (c == u'\\')
                    ++i;
                else if (c == u'\'')
                    state = Code;
                break;
            case LineComment:
                if (c == u'\n') state = Code;
                break;
            case BlockComment:
                if (c == u'*' && next == u'/') state = Code, ++i;
                break;
        }
    }
    return texts;
}

}  // namespace

class TestWidgets : public QObject {
    Q_OBJECT
private slots:
    void mingFaceAsWithTheWholeList_data();
    void mingFaceAsWithTheWholeList();
    void everyTextIsInTheMingFace();
    void styleFramePreloaded();
};

void TestWidgets::mingFaceAsWithTheWholeList_data() {
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("bold");
    QTest::newRow("window 9.75 pt") << 9.75 << false;
    QTest::newRow("small 9 pt") << 9.0 << false;
    QTest::newRow("boxes 9 pt bold") << 9.0 << true;
}

// Narrowing the family list to the installed families must not change the face or a pixel.
void TestWidgets::mingFaceAsWithTheWholeList() {
    QFETCH(double, points);
    QFETCH(bool, bold);
    QFont whole;
    whole.setFamilies(kPreferredMing);
    whole.setPointSizeF(points);
    whole.setBold(bold);
    const QFont ming = MingFont(points, bold);
    // Compares what the fonts resolve to, not what was asked for, since the two requests hold
    // different family lists.
    QCOMPARE(QFontInfo(ming).family(), QFontInfo(whole).family());
    QCOMPARE(QFontInfo(ming).pixelSize(), QFontInfo(whole).pixelSize());
    // Mixes Chinese, full-width and Latin characters, so a change of fallback for one kind would
    // show in the pixels.
    const QString sample = QStringLiteral("體重：160 公分　Vornix [1.0]");
    QCOMPARE(Rendered(ming, sample), Rendered(whole, sample));
}

// The Ming font takes nothing from other fonts, so a character missing in its face would
// show as a box: every text the program can write must be in the face.
void TestWidgets::everyTextIsInTheMingFace() {
    if (!MingInstalled()) QSKIP("no Ming face installed: the font keeps merging");
    QVERIFY(MingFont(9.75).styleStrategy() & QFont::NoFontMerging);
    QString texts;
    QDirIterator files(QStringLiteral(VX_SOURCE_DIR),
                       {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    int read = 0;
    while (files.hasNext()) {
        QFile file(files.next());
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        texts += Literals(QString::fromUtf8(file.readAll()));
        ++read;
    }
    // A wrong directory would give no text, and the loop below would pass without checking a
    // thing. The known literal on the next line shows that extraction and UTF-8 decoding worked.
    QVERIFY(read > 10);
    QVERIFY(texts.contains(QStringLiteral("標準體重計算法")));
    for (const QFont& font : {MingFont(9.75), MingFont(9), MingFont(9, true)}) {
        const QFontMetrics metrics(font);
        // UCS-4 joins surrogate pairs, so a character beyond U+FFFF is looked up whole.
        for (char32_t c : texts.toUcs4()) {
            // Control characters have no glyph to look for; this also drops the line feeds added
            // by Literals.
            if (c < 0x20 || c == 0x7f) continue;
            QVERIFY2(metrics.inFontUcs4(c),
                     qPrintable(QStringLiteral("U+%1 %2 is not in %3")
                                    .arg(uint(c), 4, 16, QLatin1Char('0'))
                                    .arg(QString::fromUcs4(&c, 1), QFontInfo(font).family())));
        }
    }
}

// The preloaded frame is the one QPixmap(fileName) finds, and the same picture.
void TestWidgets::styleFramePreloaded() {
    if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        QSKIP("not the Fusion style: nothing to preload");
    const QString frame =
        QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png");
    QPixmapCache::clear();
    const QImage byStyle = QPixmap(frame).toImage();  // read as the style would, by plugin scan
    QVERIFY(!byStyle.isNull());
    // The load above has itself put the frame in the cache. Without this second clear, the find
    // below would succeed even if the preload did nothing.
    QPixmapCache::clear();
    PreloadStylePixmaps();
    QPixmap cached;
    QVERIFY(QPixmapCache::find(PixmapCacheKey(frame), &cached));
    const QPixmap byName(frame);
    // Equal cache keys mean shared pixmap data: loading by name took the preloaded entry instead
    // of reading the image again.
    QCOMPARE(byName.cacheKey(), cached.cacheKey());
    QCOMPARE(byName.toImage(), byStyle);
}

QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
