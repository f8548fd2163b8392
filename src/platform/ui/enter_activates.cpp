/*
 * Installs a key filter on a button that turns Return and Enter into a click.
 */
#include "platform/ui/enter_activates.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace orvo {

namespace {

class EnterFilter : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    // The cast relies on enterActivates() installing this filter on buttons only.
    auto* button = static_cast<QAbstractButton*>(watched);
    // A disabled button swallows the key, so the window does not act on it instead.
    if (!button->isEnabled()) return true;
    button->click();
    return true;
  }
};

}  // namespace

void enterActivates(QAbstractButton* button) { button->installEventFilter(new EnterFilter(button)); }

}  // namespace orvo
