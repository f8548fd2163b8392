#pragma once

// The signed-in user's profile page, opened from the side menus of both selling layouts: the user's
// picture, name and role, then three cards (identity; access in the selected branch; company and branch)
// and a button that reloads the user from the back end. It follows the selling layout's look: the modern
// page frame when the settings record's layout is the modern one, else a classic page with an app bar.
//
// A picture given as a full address is fetched under the product pictures' rules (https, or the API's
// storage origin); any other address shows the person symbol. A relative path is read from the storage.
//
//   auto* page = new UserProfileScreen(container);
//   connect(page, &UserProfileScreen::closeRequested, page, [page] { PosPageStack::close(page); });
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

#include "core/models/auth_user.h"
#include "core/models/user_access.h"

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace orvo {

class Consumer;
class ProviderContainer;

class UserProfileScreen : public QWidget {
  Q_OBJECT

public:
  explicit UserProfileScreen(ProviderContainer& container, QWidget* parent = nullptr);
  ~UserProfileScreen() override;

  bool isModern() const { return modern_; }
  bool isRefreshing() const { return refreshing_; }
  // The text of the last failed refresh (kept only in the modern look); empty when none.
  QString failureText() const { return failure_; }
  QToolButton* refreshButton() const { return refresh_; }
  // The address the picture is loaded from; empty without a picture.
  QString avatarUrl() const { return avatarUrl_; }
  // Whether the picture (not the person symbol) is shown.
  bool showsAvatarPicture() const { return avatarShown_; }

  // Reloads the user from the back end; nothing while a reload runs.
  QCoro::Task<> refresh();

Q_SIGNALS:
  void closeRequested();

protected:
  void changeEvent(QEvent* event) override;

private:
  void buildFrame();
  void rebuildBody();
  void showProfile(const AuthUser& user);
  void showCentred(const QString& text, bool busy);
  void updateRefreshButton();
  void updateBackArrow();
  void updateAvatar();

  ProviderContainer* container_;
  Consumer* consumer_ = nullptr;
  bool modern_ = false;
  bool refreshing_ = false;
  QString failure_;
  UserAccess access_;

  QWidget* frame_ = nullptr;
  QVBoxLayout* bodyLayout_ = nullptr;
  QWidget* bodyContent_ = nullptr;
  QLabel* failureLabel_ = nullptr;
  QToolButton* refresh_ = nullptr;
  QToolButton* back_ = nullptr;  // the classic app bar's; the modern page frame closes with a cross
  QWidget* spinner_ = nullptr;
  QLabel* avatar_ = nullptr;
  QString avatarUrl_;
  bool avatarShown_ = false;
};

}  // namespace orvo
