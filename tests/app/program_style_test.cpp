// The program's style lays down kept pictures of a list row's focus frame
// and of a scroll bar: each must look as the platform's style draws it
// afresh, in whatever state it is asked for, one after another, so a
// picture kept for one state is never shown for another. It also draws a
// list's plain cells itself: each must come out pixel for pixel as the
// platform's style draws it.
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QtTest>
#include <cstdlib>
#include <functional>
#include <memory>

#include "app/fonts.hpp"
#include "app/program_style.hpp"

using namespace placewise;

namespace {

using Draw = std::function<void(const QStyle&, QPainter*)>;

// What a style draws over an opaque background of the window's colour, at
// an offset, as a list or scroll bar is drawn inside its window.
QImage drawn(const QStyle& style, const Draw& draw) {
  QImage image(320, 260, QImage::Format_RGB32);
  image.fill(QColor(0xd4, 0xd0, 0xc8));
  QPainter painter(&image);
  painter.translate(7, 5);
  draw(style, &painter);
  return image;
}

// Translucent pixels laid over the background in one step or in two round
// apart by a few levels at most; anything more is a different picture.
bool sameLook(const QImage& kept, const QImage& afresh) {
  constexpr int kRounding = 3;
  for (int y = 0; y < kept.height(); ++y)
    for (int x = 0; x < kept.width(); ++x) {
      const QRgb a = kept.pixel(x, y), b = afresh.pixel(x, y);
      if (std::abs(qRed(a) - qRed(b)) > kRounding || std::abs(qGreen(a) - qGreen(b)) > kRounding ||
          std::abs(qBlue(a) - qBlue(b)) > kRounding)
        return false;
    }
  return true;
}

QStyleOptionSlider scrollBar(int maximum, int position, QStyle::State state, QStyle::SubControls active) {
  QStyleOptionSlider bar;
  bar.rect = QRect(0, 0, 16, 183);
  bar.orientation = Qt::Vertical;
  bar.minimum = 0;
  bar.maximum = maximum;
  bar.pageStep = 10;
  bar.singleStep = 1;
  bar.sliderPosition = bar.sliderValue = position;
  bar.state = state;
  bar.subControls = QStyle::SC_All;
  bar.activeSubControls = active;
  return bar;
}

// Clipped to its rectangle, as a scroll bar widget is.
Draw scrollBarDraw(const QStyleOptionSlider& bar) {
  return [bar](const QStyle& style, QPainter* painter) {
    painter->setClipRect(bar.rect);
    style.drawComplexControl(QStyle::CC_ScrollBar, &bar, painter);
  };
}

Draw focusFrameDraw(QSize size, QStyle::State state) {
  return [size, state](const QStyle& style, QPainter* painter) {
    QStyleOptionFocusRect focus;
    focus.rect = QRect(QPoint(3, 40), size);
    focus.state = state;
    style.drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter);
  };
}

struct Cell {
  const char* name;
  QStyle::State state;
  QString text;
  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
  int width = 150;
  Qt::LayoutDirection direction = Qt::LeftToRight;
  QStyleOptionViewItem::ViewItemFeatures extras = {};
  int height = 19;
};

// A cell as a list's delegate hands it to the style, over a stretch of
// window with another colour of text in the palette so the pen is seen.
QStyleOptionViewItem cellOption(const Cell& cell, const QFont& font) {
  QStyleOptionViewItem option;
  option.rect = QRect(3, 20, cell.width, cell.height);
  option.state = cell.state;
  option.direction = cell.direction;
  option.font = font;
  option.fontMetrics = QFontMetrics(option.font);
  option.palette = QApplication::palette();
  option.palette.setColor(QPalette::Text, QColor(0, 0, 0xcc));
  option.text = cell.text;
  option.displayAlignment = cell.alignment;
  option.textElideMode = Qt::ElideRight;
  option.features = QStyleOptionViewItem::HasDisplay | cell.extras;
  if (cell.extras & QStyleOptionViewItem::HasDecoration) {
    QPixmap icon(16, 16);
    icon.fill(Qt::darkGreen);
    option.icon = QIcon(icon);
    option.decorationSize = QSize(16, 16);
  }
  if (cell.extras & QStyleOptionViewItem::HasCheckIndicator) option.checkState = Qt::Checked;
  return option;
}

// The program's style with every cell left to the base style, its other
// elements as the program draws them: a focus frame's kept picture is then
// the same on both sides of the comparison.
class CellsThroughBase : public ProgramStyle {
 public:
  using ProgramStyle::ProgramStyle;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget = nullptr) const override {
    QProxyStyle::drawControl(element, option, painter, widget);
  }
};

QImage drawnCell(const QStyle& style, const Cell& cell, const QFont& font) {
  return drawn(style, [option = cellOption(cell, font)](const QStyle& s, QPainter* painter) {
    s.drawControl(QStyle::CE_ItemViewItem, &option, painter);
  });
}

}  // namespace

class ProgramStyleTest : public QObject {
  Q_OBJECT

 private slots:
  void keptPicturesLookAsDrawnAfresh() {
    const QStyle::State enabled = QStyle::State_Enabled;
    const QStyle::State keyboard = enabled | QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
    const std::pair<const char*, Draw> cases[] = {
        {"scroll bar", scrollBarDraw(scrollBar(4, 0, enabled, QStyle::SC_None))},
        {"scroll bar, another range", scrollBarDraw(scrollBar(9, 0, enabled, QStyle::SC_None))},
        {"scroll bar, moved down", scrollBarDraw(scrollBar(9, 6, enabled, QStyle::SC_None))},
        {"scroll bar, slider pressed", scrollBarDraw(scrollBar(9, 6, enabled | QStyle::State_Sunken, QStyle::SC_ScrollBarSlider))},
        {"scroll bar, disabled", scrollBarDraw(scrollBar(9, 6, QStyle::State_None, QStyle::SC_None))},
        {"focus frame of a row", focusFrameDraw(QSize(300, 17), keyboard)},
        {"focus frame, a shorter row", focusFrameDraw(QSize(120, 17), keyboard)},
        {"focus frame, focus not from the keyboard", focusFrameDraw(QSize(300, 17), enabled | QStyle::State_HasFocus)},
    };
    const QString name = QApplication::style()->name();
    const std::unique_ptr<QStyle> platform(QStyleFactory::create(name));
    ProgramStyle program(name);
    for (int round = 0; round < 2; ++round)
      for (const auto& [element, draw] : cases)
        QVERIFY2(sameLook(drawn(program, draw), drawn(*platform, draw)), element);
  }

  // Cells the program draws itself and cells it leaves to the base style
  // (elided, with an icon or a check box), in the application's font and in
  // the lists' font: a cell drawn the wrong way, or in the wrong place by
  // a fraction of a pixel, shows as a difference.
  void cellsLookAsTheBaseStyleDrawsThem() {
    const QStyle::State active = QStyle::State_Enabled | QStyle::State_Active;
    const QStyle::State current = active | QStyle::State_Selected | QStyle::State_HasFocus;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignVCenter;
    const QString name = QStringLiteral("Sir Ashton Flyer");
    const QString longName = QStringLiteral("A name far too long to be shown whole in this cell");
    const Cell cells[] = {
        {"plain", active, name},
        {"selected", active | QStyle::State_Selected, name},
        {"current, with focus", current, name},
        {"selected in an inactive window", QStyle::State_Enabled | QStyle::State_Selected, name},
        {"disabled", QStyle::State_Active, name},
        {"disabled and selected", QStyle::State_Active | QStyle::State_Selected, name},
        {"right aligned", active, name, Qt::AlignRight | Qt::AlignVCenter},
        {"centred", current, name, centre},
        {"centred in a narrow cell", active, QStringLiteral("12"), centre, 23},
        {"right to left", current, name, left, 150, Qt::RightToLeft},
        {"a right-to-left script", active, QStringLiteral("\u05E1\u05D5\u05E1 \u05DE\u05D4\u05D9\u05E8 7"), left},
        {"spaces around the text, centred", active, QStringLiteral("  12  "), centre, 40},
        {"as wide as the text", active, name, left, 101},
        {"as wide as the text, right aligned", active, name, Qt::AlignRight | Qt::AlignVCenter, 101},
        {"a pixel narrower than the text", active, name, left, 100},
        {"in a taller row", current, name, centre, 150, Qt::LeftToRight, {}, 24},
        {"in a row shorter than its text", active, name, left, 150, Qt::LeftToRight, {}, 10},
        {"elided", active, longName},
        {"elided and selected", current, longName},
        {"empty", current, QString()},
        {"on alternate rows", active, name, left, 150, Qt::LeftToRight, QStyleOptionViewItem::Alternate},
        {"with an icon", current, name, left, 150, Qt::LeftToRight, QStyleOptionViewItem::HasDecoration},
        {"with a check box", active, name, left, 150, Qt::LeftToRight, QStyleOptionViewItem::HasCheckIndicator},
    };
    const QString style = QApplication::style()->name();
    ProgramStyle program(style);
    CellsThroughBase throughBase(style);
    registerProgramFonts();
    QStringList different;
    for (const QFont& font : {QApplication::font(), tahoma(8.25)})
      for (const Cell& cell : cells)
        if (drawnCell(program, cell, font) != drawnCell(throughBase, cell, font))
          different << font.family() + QStringLiteral(": ") + QLatin1String(cell.name);
    QVERIFY2(different.isEmpty(), qPrintable(different.join(QStringLiteral(", "))));
  }
};

QTEST_MAIN(ProgramStyleTest)
#include "program_style_test.moc"
