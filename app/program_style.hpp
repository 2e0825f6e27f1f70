// The program's widget style: the style the application was started with
// (the platform's default, or the one the user asked for), with the two
// elements a race view redraws every time kept as finished pictures: the
// focus frame of a list's current row and a scroll bar. Drawn afresh, each
// is a shape the size of a list row or taller, and the toolkit splits the
// drawing of such a shape over its thread pool and waits for it, so every
// one costs the window thread a hand-over to other threads and back. A kept
// picture is the style's own drawing of the element, laid down in one copy;
// what the user sees is the same.
//
// A list cell that is only a background and one line of text that fits is
// drawn here with its text laid out once; the base style lays a cell's text
// out twice, once to decide on eliding and once to draw it. Only cells of
// the one base style whose drawing this reproduces are drawn so; every
// other cell, and every cell of another style, is the base style's own.
#pragma once

#include <QProxyStyle>
#include <QStyleOptionViewItem>

namespace placewise {

class ProgramStyle : public QProxyStyle {
 public:
  // Over the style of that name.
  explicit ProgramStyle(const QString& baseStyle);

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget = nullptr) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget = nullptr) const override;

 private:
  bool drawPlainCell(const QStyleOptionViewItem& cell, QPainter* painter, const QWidget* widget) const;
  void drawCellFocus(const QStyleOptionViewItem& cell, QPainter* painter, const QWidget* widget) const;

  bool drawsPlainCells;
};

// Makes ProgramStyle the application's style, once an application exists.
void useProgramStyle();

}  // namespace placewise
