// The program's widget style: the style the application was started with
// (the platform's default, or the one the user asked for), with the two
// elements a race view redraws every time kept as finished pictures: the
// focus frame of a list's current row and a scroll bar. Drawn afresh, each
// is a shape the size of a list row or taller, and the toolkit splits the
// drawing of such a shape over its thread pool and waits for it, so every
// one costs the window thread a hand-over to other threads and back. A kept
// picture is the style's own drawing of the element, laid down in one copy;
// what the user sees is the same.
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

  bool drawsCellsAsBase;
};

// Makes ProgramStyle the application's style, once an application exists.
void useProgramStyle();

}  // namespace placewise
