/*
 * Keeps the open pages of one window in a list whose last entry is the visible one, and answers
 * each push when its page leaves that list. A page leaves through closeAt, when it is closed, or
 * through forget, when something else deletes it; both show the next page before they complete the
 * answer and report the pop. The stack is a child of the window's content widget and follows its
 * size through an event filter.
 */
#include "features/pos/services/pos_page_stack.h"

#include <QEvent>

#include <utility>

#include "features/pos/realtime/pos_route_observer.h"
#include "platform/ui/overlay_host.h"

namespace orvo {

PosPageStack::PosPageStack(QWidget* content) : QWidget(content) {
  setObjectName(QStringLiteral("posPageStack"));
  setAttribute(Qt::WA_StyledBackground, true);
  setGeometry(QRect(QPoint(0, 0), content->size()));
  content->installEventFilter(this);
  hide();
}

PosPageStack::~PosPageStack() {
  // The pages go with the stack: their callers hear that they closed without a value.
  const QList<Entry> open = std::exchange(pages_, {});
  for (const Entry& entry : open) {
    // Cut before the base destructor deletes the child pages, so that their destroyed signal
    // cannot call forget on a stack that is being torn down.
    if (entry.page) disconnect(entry.page, &QObject::destroyed, this, nullptr);
    entry.closed.complete(std::any());
  }
}

namespace {

PosPageStack* existingPageStack(QWidget* content) {
  for (QObject* child : content->children()) {
    if (auto* stack = qobject_cast<PosPageStack*>(child)) return stack;
  }
  return nullptr;
}

}  // namespace

PosPageStack* PosPageStack::of(const QWidget* widget) {
  OverlayHost* host = OverlayHost::of(widget);
  if (!host || !host->parentWidget()) return nullptr;
  QWidget* content = host->parentWidget();
  // Looking for an existing stack first keeps it to one per content widget.
  if (PosPageStack* stack = existingPageStack(content)) return stack;
  auto* stack = new PosPageStack(content);
  stack->stackUnder(host);
  return stack;
}

bool PosPageStack::covers(const QWidget* widget) {
  if (!widget) return false;
  OverlayHost* host = OverlayHost::of(widget);
  PosPageStack* stack = host && host->parentWidget() ? existingPageStack(host->parentWidget()) : nullptr;
  if (!stack || stack->pages_.isEmpty()) return false;
  const int index = stack->indexHolding(widget);
  // With two pages open, a widget in page 0 is covered (0 < 1) and one in page 1 is not.
  if (index >= 0) return index < stack->pages_.size() - 1;
  // Inside the overlay host (a dialog or toast over the pages) nothing covers it.
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (qobject_cast<const OverlayHost*>(w)) return false;
  }
  return stack->parentWidget()->isAncestorOf(widget);
}

void PosPageStack::close(const QWidget* pageOrChild, std::any result) {
  for (const QWidget* w = pageOrChild; w; w = w->parentWidget()) {
    // The climb ends at the first widget whose parent is a stack; that widget is the page itself,
    // so a page can pass any of its children.
    if (auto* stack = qobject_cast<PosPageStack*>(const_cast<QWidget*>(w->parentWidget()))) {
      const int index = stack->indexHolding(w);
      if (index >= 0) stack->closeAt(index, std::move(result));
      return;
    }
  }
}

QWidget* PosPageStack::top() const { return pages_.isEmpty() ? nullptr : pages_.last().page.data(); }

QCoro::Task<std::any> PosPageStack::push(QWidget* page) {
  Completer<std::any> closed;
  // A null page is answered at once with an empty value and leaves the stack and the route
  // observer untouched.
  if (!page) {
    closed.complete(std::any());
    auto done = closed.future();
    co_return co_await std::move(done);
  }
  page->setParent(this);
  page->setGeometry(rect());
  // The entry's copy of the completer is the one that gets completed later, while this coroutine
  // waits on the future of its own copy.
  pages_.append(Entry{QPointer<QWidget>(page), closed});
  // The captured pointer is only compared in forget, not dereferenced, since the page is already
  // being destroyed by then.
  connect(page, &QObject::destroyed, this, [this, page] { forget(page); });
  showTop();
  posRouteObserver().didPush();
  Q_EMIT pushed(page);
  auto waiting = closed.future();
  co_return co_await std::move(waiting);
}

void PosPageStack::pop(std::any result) {
  if (!pages_.isEmpty()) closeAt(static_cast<int>(pages_.size()) - 1, std::move(result));
}

void PosPageStack::closeAt(int index, std::any result) {
  // The pages above go first, without a value.
  while (pages_.size() > index + 1) closeAt(static_cast<int>(pages_.size()) - 1, std::any());
  // Taken out of the list before the answer is completed, so that whoever it wakes finds the stack
  // without this page.
  Entry entry = pages_.takeAt(index);
  if (entry.page) {
    disconnect(entry.page, &QObject::destroyed, this, nullptr);
    entry.page->hide();
    // Deleted later because the close may come from code still running inside the page.
    entry.page->deleteLater();
  }
  showTop();
  entry.closed.complete(std::move(result));
  posRouteObserver().didPop();
  Q_EMIT popped();
}

void PosPageStack::forget(QWidget* page) {
  for (int i = 0; i < pages_.size(); ++i) {
    // Qt clears the QPointer before it emits destroyed, so a null entry counts as the deleted
    // page.
    if (pages_[i].page.isNull() || pages_[i].page == page) {
      Entry entry = pages_.takeAt(i);
      showTop();
      entry.closed.complete(std::any());
      posRouteObserver().didPop();
      Q_EMIT popped();
      return;
    }
  }
}

void PosPageStack::showTop() {
  for (int i = 0; i < pages_.size(); ++i) {
    QWidget* page = pages_[i].page;
    if (!page) continue;
    const bool isTop = i == pages_.size() - 1;
    page->setVisible(isTop);
  }
  setVisible(!pages_.isEmpty());
  if (QWidget* page = top()) {
    // The order matters: the stack rises above the content, then the overlay host above the stack,
    // so dialogs and toasts stay on top.
    raise();
    if (QWidget* host = OverlayHost::of(this)) host->raise();
    page->raise();
    // A focus already inside the page is left where it is.
    if (!page->isAncestorOf(focusWidget())) page->setFocus(Qt::OtherFocusReason);
  }
}

int PosPageStack::indexHolding(const QWidget* widget) const {
  for (int i = 0; i < pages_.size(); ++i) {
    const QWidget* page = pages_[i].page;
    if (page && (page == widget || page->isAncestorOf(widget))) return i;
  }
  return -1;
}

bool PosPageStack::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    setGeometry(QRect(QPoint(0, 0), parentWidget()->size()));
    for (const Entry& entry : pages_) {
      if (entry.page) entry.page->setGeometry(rect());
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace orvo
