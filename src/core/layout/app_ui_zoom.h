#pragma once

// AppUiZoom: the UI zoom of every screen (0.7 to 1.4), a scope that wraps the whole view tree. Text and
// the lengths of AppAdaptive::space follow it: widgets below it inherit its base font, fonts given with
// setFontPx are scaled by it, and layouts that use space() rebuild on factorChanged.
#include <QFont>
#include <QWidget>

namespace orvo {

class AppUiZoom : public QWidget {
  Q_OBJECT

public:
  static constexpr qreal kBaseFontPx = 13.0;  // body text of the light theme

  explicit AppUiZoom(QWidget* parent = nullptr);
  ~AppUiZoom() override;

  qreal factor() const { return factor_; }
  // Changes the factor when it differs (a factor that is not a number always counts as different):
  // rescales the base font and every font given with setFontPx below, then emits factorChanged.
  void setFactor(qreal factor);

  // The factor of the nearest AppUiZoom above `widget` (or `widget` itself); 1.0 when there is none.
  static qreal of(const QWidget* widget);

  // Gives `widget` a font of `px` logical pixels (times the zoom it lies under) and `weight`; the size is
  // applied again whenever the zoom changes or the widget is first polished under a scope.
  static void setFontPx(QWidget* widget, qreal px, QFont::Weight weight = QFont::Normal);

Q_SIGNALS:
  void factorChanged(qreal factor);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  static void applyScaledFont(QWidget* widget, qreal factor);
  void applyBaseFont();

  qreal factor_ = 1.0;
};

}  // namespace orvo
