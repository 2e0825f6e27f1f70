// The program's style lays down kept pictures of a list row's focus frame
// and of a scroll bar: each must look as the platform's style draws it
// afresh, in whatever state it is asked for, one after another, so a
// picture kept for one state is never shown for another.
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QtTest>
#include <cstdlib>
#include <functional>
#include <memory>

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
};

QTEST_MAIN(ProgramStyleTest)
#include "program_style_test.moc"
