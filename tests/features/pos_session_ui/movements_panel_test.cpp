// The cash movements of the summary: what the amount field keeps, when the add area and the row buttons
// are there, what an add, an amount edit and a delete send to the back end, and the side totals.
#include <gtest/gtest.h>

#include <QGraphicsDropShadowEffect>
#include <QImage>
#include <QVariantAnimation>
#include <QLabel>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/utils/money.h"
#include "features/pos/dialogs/session_dialog_scaffold.h"
#include "features/pos/session_ui/movement_type_chip.h"
#include "features/pos/session_ui/pos_session_movements_panel.h"
#include "features/pos/session_ui/session_amounts.h"
#include "platform/ui/look_style_sheet.h"
#include "session_ui_fixture.h"

namespace orvo::test {
namespace {

// Runs a real PosSessionMovementsPanel on a session opened in SetUp and judges it by its widgets,
// its toasts and the requests the back end received. panel() replaces the previous panel with one
// built from a hand-made list and wires its two callbacks to the fixture: countChange raises a
// shared counter, the other appends to toasts_. Both keep adding up through a whole test, even
// across panels, so later steps expect higher counts or look at the last toast. The list given to
// panel() does not reach the back end by itself, so tests that edit or delete call store() with
// the same movements first.
QCoro::Task<void> countChange(std::shared_ptr<int> changes) {
  ++*changes;
  co_return;
}

// A missing note and a note of blanks are different inputs here: nullopt leaves the note unset,
// and store() then writes no note key, while a string of spaces is a note that is present.
CashMovement movement(qint64 id, const char* type, double amount, std::optional<QString> note = std::nullopt) {
  CashMovement m;
  m.id = id;
  m.type = QString::fromLatin1(type);
  m.amount = amount;
  m.note = std::move(note);
  return m;
}

class MovementsPanelTest : public SessionUiFixture {
protected:
  void SetUp() override {
    SessionUiFixture::SetUp();
    registerTerminal();
    // panel() and movementsPath() both build on this id, so neither gives a useful result before
    // SetUp has run.
    sessionId_ = openSessionDirectly();
  }

  // Pointers kept from an earlier call dangle after the next one, because the old panel is deleted
  // first. Without that delete it would stay a child of screen_ beside the new one, and lookups by
  // object name could find its widgets. On the first call panel_ is null and the delete does
  // nothing.
  PosSessionMovementsPanel* panel(QList<CashMovement> movements, bool allowEdits = true, bool modern = false) {
    delete panel_;
    PosSessionMovementsPanel::ChangeCallback changed = [changes = changes_] { return countChange(changes); };
    // An error toast is stored with a leading "!", so one list of strings checks both the wording
    // and the kind of toast.
    PosSessionMovementsPanel::Toast toast = [this](const QString& message, bool error) {
      toasts_ << (error ? QStringLiteral("!") : QString()) + message;
    };
    panel_ = new PosSessionMovementsPanel(container(), QString::number(sessionId_), std::move(movements), allowEdits, modern,
                                          changed, toast, screen_);
    // The cap at the screen's width keeps the panel inside narrow windows such as the 420-pixel
    // one, where 640 would run past the edge.
    panel_->resize(std::min(640, screen_->width()), 400);
    // Has to be shown before any check: isVisible() is false for every child of a hidden panel, so
    // rows() would come back empty.
    panel_->show();
    return panel_;
  }
  // Indices count the visible rows only, so row 0 is the first row on view even if hidden row
  // frames are still among the panel's children.
  QList<QFrame*> rows() const {
    QList<QFrame*> shownRows;
    for (QFrame* row : panel_->findChildren<QFrame*>(QStringLiteral("movementRow"))) {
      if (row->isVisible()) shownRows << row;
    }
    return shownRows;
  }
  // Null means either that the row does not exist or that it has no such button, so a test
  // expecting null should check the number of rows first. A hidden button would still be found.
  QToolButton* rowButton(int row, const QString& name) const {
    QFrame* frame = rows().value(row);
    return frame ? frame->findChild<QToolButton*>(name) : nullptr;
  }
  // The movement as the back end keeps it for the open session.
  void store(const CashMovement& m) {
    // The id is taken from the movement so that a later request to "/42", for example, meets a
    // record with that id.
    backend::Json record = {{"id", m.id}, {"cashier_session_id", sessionId_}, {"type", m.type.toStdString()}, {"amount", m.amount}};
    if (m.note) record["note"] = m.note->toStdString();
    records("cash_movements").push_back(record);
  }
  // The rest must bring its own slash: with session 5, "/42" ends the path in
  // "/5/cash-movements/42". With no argument it is the collection that an add posts to.
  QString movementsPath(const QString& rest = {}) const {
    return branchPath("cashier-sessions") + QStringLiteral("/%1/cash-movements").arg(sessionId_) + rest;
  }

  qint64 sessionId_ = 0;
  // A QPointer turns null when the parent destroys the panel, so the delete in panel() cannot hit
  // one that is already gone.
  QPointer<PosSessionMovementsPanel> panel_;
  // Shared ownership lets the callback and a running countChange hold the counter themselves
  // instead of reaching into the fixture.
  std::shared_ptr<int> changes_ = std::make_shared<int>(0);
  QStringList toasts_;
};

TEST_F(MovementsPanelTest, WhatTheAmountFieldKeeps) {
  // Excess decimals are cut, not rounded: 12.345 keeps 12.34. A second point is dropped and typing
  // goes on, so 1.2.3 becomes 1.23. Zero stays in the field but cannot be added, while an
  // unfinished "7." already counts as an amount.
  const struct {
    const char* typed;
    const char* kept;
    bool canAdd;
  } cases[] = {
      {"12.345", "12.34", true}, {"abc", "", false}, {"0", "0", false}, {"0.00", "0.00", false},
      {"1.2.3", "1.23", true},    {"7.", "7.", true},
  };
  PosSessionMovementsPanel* p = panel({});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    p->amountField()->clear();
    // Keys arrive one at a time, so the field filters each character as it would for a cashier,
    // and a refused key does not stop the ones after it.
    QTest::keyClicks(p->amountField(), QString::fromLatin1(c.typed));
    EXPECT_EQ(p->amountField()->text(), QString::fromLatin1(c.kept));
    EXPECT_EQ(p->canAdd(), c.canAdd);
    EXPECT_EQ(shown<QPushButton>(QStringLiteral("movementAdd"))->isEnabled(), c.canAdd);
  }
  // Given a whole string, the function stops at the second point and drops everything after it, so
  // 12.3.4 gives 12.3. The same text typed key by key would lose only the point and keep the 4.
  EXPECT_EQ(keepMovementAmountPrefix(QStringLiteral("12.3.4")), QStringLiteral("12.3"));
}

TEST_F(MovementsPanelTest, WhereMovementsMayBeManaged) {
  const QList<CashMovement> list{movement(3, "pay_in", 10), movement(0, "pay_out", 5)};
  // The rule behind the table: the classic panel is managed when edits are allowed and the cash
  // in/out setting is on, while the modern one ignores allowEdits and looks at the setting alone.
  const struct {
    const char* name;
    bool allowEdits;
    bool modern;
    bool cashInOut;
    bool managed;
  } cases[] = {
      {"classic from the till", true, false, true, true},
      {"classic from the back office", false, false, true, false},
      {"classic with the setting off", true, false, false, false},
      {"modern follows the setting alone", false, true, true, true},
      {"modern with the setting off", true, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    setSettings([&](AppSettings& s) { s.enableCashInOut = c.cashInOut; });
    PosSessionMovementsPanel* p = panel(list, c.allowEdits, c.modern);
    EXPECT_EQ(p->isManaged(), c.managed);
    EXPECT_EQ(p->findChild<QWidget*>(QStringLiteral("movementAddArea"))->isVisible(), c.managed);
    // Asserted before the buttons are looked up, since a missing row would also give null and let
    // the checks for absent buttons pass.
    ASSERT_EQ(rows().size(), 2);
    EXPECT_EQ(rowButton(0, QStringLiteral("movementEdit")) != nullptr, c.managed);
    EXPECT_EQ(rowButton(1, QStringLiteral("movementEdit")), nullptr) << "a movement with id 0 has no buttons";
  }
  // Switching the setting on shows the add area at once.
  setSettings([](AppSettings& s) { s.enableCashInOut = false; });
  PosSessionMovementsPanel* p = panel(list, true, true);
  EXPECT_FALSE(p->isManaged());
  setSettings([](AppSettings& s) { s.enableCashInOut = true; });
  // The panel is not rebuilt here, so the add area can only appear if the living panel follows the
  // setting by itself.
  ORVO_WAIT_TRUE(p->findChild<QWidget*>(QStringLiteral("movementAddArea"))->isVisible());
}

TEST_F(MovementsPanelTest, RowsAndSideTotals) {
  // The values cover the odd inputs: a negative pay-in is shown and totalled without its sign, as
  // 30, and the adjustment joins the pay-out on the out side, 12.5 + 7 = 19.5. The first note
  // loses its outer blanks.
  const QList<CashMovement> list{movement(1, "pay_in", -30, QStringLiteral("  Float  ")),
                                 movement(2, "adjustment", 12.5, QStringLiteral("   ")), movement(3, "pay_out", 7)};
  panel(list);
  ASSERT_EQ(rows().size(), 3);
  EXPECT_EQ(rows()[0]->findChild<QLabel*>(QStringLiteral("movementKind"))->text(), QStringLiteral("+ In"));
  EXPECT_EQ(rows()[0]->findChild<QLabel*>(QStringLiteral("movementNoteText"))->text(), QStringLiteral(" — Float"));
  EXPECT_EQ(rows()[0]->findChild<QLabel*>(QStringLiteral("movementAmountText"))->text(), formatSar(30));
  EXPECT_EQ(rows()[1]->findChild<QLabel*>(QStringLiteral("movementKind"))->text(), QStringLiteral("− Out"));
  EXPECT_EQ(rows()[1]->findChild<QLabel*>(QStringLiteral("movementNoteText")), nullptr) << "a note of blanks";
  EXPECT_EQ(shown<QLabel>(QStringLiteral("movementInTotal"))->text(), QStringLiteral("+ ") + formatSar(30));
  EXPECT_EQ(shown<QLabel>(QStringLiteral("movementOutTotal"))->text(), QStringLiteral("− ") + formatSar(19.5));

  // A side without movements has no total at all, rather than a total of zero.
  panel({movement(1, "pay_in", 5)});
  EXPECT_NE(shown<QLabel>(QStringLiteral("movementInTotal")), nullptr);
  EXPECT_EQ(shown<QLabel>(QStringLiteral("movementOutTotal")), nullptr);
  panel({});
  EXPECT_EQ(shown<QLabel>(QStringLiteral("movementInTotal")), nullptr);
  EXPECT_NE(shown<QLabel>(QStringLiteral("movementEmpty")), nullptr);
}

// The opaque colour of a button's icon.
QColor iconColour(const QToolButton* button) {
  // The loops run over the image's own size because the pixmap may hold more than 16 by 16 pixels
  // on a high-density screen.
  const QImage icon = button->icon().pixmap(QSize(16, 16)).toImage();
  for (int y = 0; y < icon.height(); ++y) {
    for (int x = 0; x < icon.width(); ++x) {
      // Only full opacity counts: the smoothed edges of the arrow are partly transparent and would
      // not give a dependable colour.
      if (icon.pixelColor(x, y).alpha() == 255) return icon.pixelColor(x, y);
    }
  }
  // An icon without an opaque pixel gives an invalid colour, which the caller must test before
  // measuring any distance.
  return {};
}

// Adds the differences of the three channels and ignores alpha, so the result runs from 0 for
// equal colours to 765 for black against white.
int colourDistance(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// Each type chip's arrow stands out from the chip's fill, chosen or not, in both looks (the chosen modern
// chip is filled with the type's own colour).
TEST_F(MovementsPanelTest, TheTypeArrowsStandOutFromTheirChips) {
  for (const bool modern : {false, true}) {
    applyLook(modern ? Look::Modern : Look::Classic);
    panel({}, true, modern);
    for (const char* chosen : {"movementTypeIn", "movementTypeOut"}) {
      click(shown<QToolButton>(QString::fromLatin1(chosen)));
      // The chip may still be changing colour after the click, and a grab taken midway would
      // measure a blend instead of the final fill.
      ASSERT_TRUE(waitUntilStill(window_.get()));
      for (const char* name : {"movementTypeIn", "movementTypeOut"}) {
        SCOPED_TRACE(std::string(modern ? "modern, " : "classic, ") + chosen + " chosen, " + name);
        auto* chip = shown<QToolButton>(QString::fromLatin1(name));
        ASSERT_NE(chip, nullptr);
        const QColor icon = iconColour(chip);
        ASSERT_TRUE(icon.isValid());
        // The fill just inside the chip's top edge, above its text, as the window shows it.
        const QImage shownChip = chip->window()->grab(QRect(chip->mapTo(chip->window(), QPoint(0, 0)), chip->size())).toImage();
        // The grabbed image can be larger than the chip's logical size, so the 4-pixel offset is
        // scaled: a chip 40 high grabbed at double density gives 4 * 80 / 40 = 8. The width is
        // already in image pixels.
        const QColor fill = shownChip.pixelColor(shownChip.width() / 2, 4 * shownChip.height() / chip->height());
        EXPECT_GT(colourDistance(icon, fill), 120) << "arrow " << icon.name().toStdString() << " on "
                                                   << fill.name().toStdString();
      }
    }
    if (modern) saveScreenshot(QStringLiteral("movement-type-chips-modern-en"));
  }
}

// The chosen chip: a 1.5-pixel border in its colour; classic, a 12 % tint behind a bold label; modern,
// filled with the colour under a shadow of the colour, reached over 140 ms easing out. The other chip
// keeps a 1-pixel border, a plain label and no shadow.
TEST_F(MovementsPanelTest, TheChosenTypeChipWearsItsColourAsEachLookDrawsIt) {
  for (const bool modern : {false, true}) {
    SCOPED_TRACE(modern ? "modern" : "classic");
    applyLook(modern ? Look::Modern : Look::Classic);
    panel({}, true, modern);
    auto* in = shown<MovementTypeChip>(QStringLiteral("movementTypeIn"));
    auto* out = shown<MovementTypeChip>(QStringLiteral("movementTypeOut"));
    ASSERT_TRUE(in && out);
    // Anything still moving from building the panel must end first, so that the change examined
    // below is the one this click started.
    ASSERT_TRUE(waitUntilStill(window_.get()));
    click(out);
    if (modern) {
      // These checks come before the next wait, since by then the animation has ended and neither
      // its running state nor a partial share could be seen.
      ASSERT_NE(out->change(), nullptr);
      EXPECT_EQ(out->change()->duration(), 140);
      EXPECT_EQ(out->change()->state(), QAbstractAnimation::Running);
      // Easing out: most of the change comes early.
      EXPECT_GT(out->change()->easingCurve().valueForProgress(0.25), 0.35);
      // A share below 1 right after the click shows that the chip moves towards the chosen look
      // instead of jumping to it.
      EXPECT_LT(out->chosenShare(), 1.0);
    }
    ASSERT_TRUE(waitUntilStill(window_.get()));
    const ColorTokens colours = tokensOf(out).colors;
    EXPECT_EQ(out->chosenShare(), 1.0);
    EXPECT_EQ(out->borderWidth(), 1.5);
    EXPECT_EQ(out->borderColour(), colours.error);
    EXPECT_EQ(in->borderWidth(), 1.0);
    EXPECT_FALSE(in->labelFont().bold());
    if (modern) {
      EXPECT_EQ(out->fill(), colours.error);
      EXPECT_EQ(out->labelColour(), colours.onStatus);
      EXPECT_FALSE(out->labelFont().bold());
      ASSERT_NE(out->shadow(), nullptr);
      // rgb() leaves the alpha out, so the hue is compared here and the shadow's strength
      // separately.
      EXPECT_EQ(out->shadow()->color().rgb(), colours.error.rgb());
      EXPECT_GT(out->shadow()->color().alpha(), 0);
      // In the modern look the unchosen chip still has its shadow effect, only fully transparent,
      // so it is tested by alpha and not by null.
      EXPECT_EQ(in->shadow()->color().alpha(), 0);
    } else {
      EXPECT_EQ(out->shadow(), nullptr);
      EXPECT_EQ(out->graphicsEffect(), nullptr);
      EXPECT_TRUE(out->labelFont().bold());
      EXPECT_EQ(out->labelColour(), colours.error);
      const QColor tint = out->fill();
      // Each channel moves 12 % of the way from the surface to the error colour. With a surface
      // red of 255 and an error red of 200 that is 255 - 6.6 = 248.4, and the tolerance of 1
      // absorbs the rounding to a whole number.
      EXPECT_NEAR(tint.red(), colours.surface.red() + (colours.error.red() - colours.surface.red()) * 0.12, 1);
      EXPECT_NEAR(tint.green(), colours.surface.green() + (colours.error.green() - colours.surface.green()) * 0.12, 1);
      EXPECT_EQ(in->fill(), colours.surface);
    }
    saveScreenshot(QStringLiteral("movement-type-chips-%1-en").arg(modern ? "modern" : "classic"));
  }
}

TEST_F(MovementsPanelTest, AddingSendsTheTypeTheAmountAndANoteOnlyWhenThereIsOne) {
  PosSessionMovementsPanel* p = panel({});
  click(shown<QToolButton>(QStringLiteral("movementTypeOut")));
  QTest::keyClicks(p->amountField(), QStringLiteral("15.5"));
  p->noteField()->setText(QStringLiteral("   "));
  click(shown<QPushButton>(QStringLiteral("movementAdd")));
  // Saving is asynchronous, so the request, the toast and the emptied field are read only after
  // the change callback has run.
  ORVO_WAIT_EQ(*changes_, 1);
  const auto sent = requestsTo(movementsPath());
  ASSERT_EQ(sent.size(), 1u);
  // The whole body is compared, so a note key sent for the blank note would fail the test.
  EXPECT_EQ(*sent[0].json, (backend::Json{{"type", "pay_out"}, {"amount", 15.5}}));
  EXPECT_EQ(toasts_, QStringList{tr(QStringLiteral("pos.session.movement_saved"))});
  EXPECT_TRUE(p->amountField()->text().isEmpty());
  EXPECT_EQ(p->mode(), PosMovementMode::payOut) << "the mode stays for the next cash-out";
  EXPECT_FALSE(p->isSaving());

  // Refused before anything is sent: the setting turned off meanwhile, then no amount.
  setSettings([](AppSettings& s) { s.enableCashInOut = false; });
  // A valid amount with the setting off leaves the setting as the only reason to refuse; the next
  // step turns it on again and uses 0, so that only the amount is at fault. addMovement() is
  // called directly because the add button is disabled for an amount of 0.
  p->amountField()->setText(QStringLiteral("3"));
  p->addMovement();
  setSettings([](AppSettings& s) { s.enableCashInOut = true; });
  p->amountField()->setText(QStringLiteral("0"));
  p->addMovement();
  // mid(1) skips the toast of the successful add, which is still first in the list.
  EXPECT_EQ(toasts_.mid(1), (QStringList{QStringLiteral("!") + tr(QStringLiteral("settings.passcode.cash_in_out_disabled")),
                                         QStringLiteral("!") + tr(QStringLiteral("pos.session.movement_invalid_amount"))}));
  EXPECT_EQ(requestsTo(movementsPath()).size(), 1u);

  // A back-end failure keeps what was typed.
  // The back end's own refusal (its words, the key named back): nothing was saved.
  backend().refuseNext("POST", movementsPath(), 422, backend::Json{{"message", "The session is closed."}});
  p->amountField()->setText(QStringLiteral("4"));
  p->noteField()->setText(QStringLiteral("Tips"));
  click(shown<QPushButton>(QStringLiteral("movementAdd")));
  ORVO_WAIT_EQ(toasts_.last(), QStringLiteral("!The session is closed."));
  EXPECT_EQ(p->amountField()->text(), QStringLiteral("4"));
  EXPECT_EQ(p->noteField()->text(), QStringLiteral("Tips"));
  // Waited for separately, because the error toast may come before the saving state is cleared.
  ORVO_WAIT_TRUE(!p->isSaving());
}

TEST_F(MovementsPanelTest, AnAmountEditChangesTheAmountOnly) {
  const QList<CashMovement> list{movement(41, "pay_out", 9, QStringLiteral("Ice")), movement(42, "adjustment", 2)};
  for (const CashMovement& m : list) store(m);
  PosSessionMovementsPanel* p = panel(list);
  // Editing a second movement drops the first edit unsaved.
  click(rowButton(0, QStringLiteral("movementEdit")));
  EXPECT_EQ(p->editingId(), 41);
  // The editor opens with the amount written to two decimals, so 9 appears as 9.00.
  EXPECT_EQ(p->editText(), QStringLiteral("9.00"));
  click(rowButton(1, QStringLiteral("movementEdit")));
  EXPECT_EQ(p->editingId(), 42);
  EXPECT_EQ(p->editText(), QStringLiteral("2.00"));

  // An empty amount is refused and the edit stays open.
  auto* field = shown<QLineEdit>(QStringLiteral("movementEditAmount"));
  ASSERT_NE(field, nullptr);
  field->clear();
  click(rowButton(1, QStringLiteral("movementSave")));
  EXPECT_EQ(toasts_.last(), QStringLiteral("!") + tr(QStringLiteral("pos.session.movement_invalid_amount")));
  EXPECT_EQ(p->editingId(), 42);

  // The field was emptied above, so these keys make up the whole text. The third decimal is
  // dropped as in the add field, which is why 3.25 is sent below and not a rounded 3.26.
  QTest::keyClicks(shown<QLineEdit>(QStringLiteral("movementEditAmount")), QStringLiteral("3.255"));
  QTest::keyClick(shown<QLineEdit>(QStringLiteral("movementEditAmount")), Qt::Key_Return);
  ORVO_WAIT_EQ(*changes_, 1);
  const auto sent = requestsTo(movementsPath(QStringLiteral("/42")));
  ASSERT_EQ(sent.size(), 1u);
  // A type that is no pay-out is saved back as a pay-in, with an empty note when it had none.
  EXPECT_EQ(*sent[0].json, (backend::Json{{"_method", "PUT"}, {"type", "pay_in"}, {"amount", 3.25}, {"note", ""}}));
  EXPECT_EQ(p->editingId(), std::nullopt);
  EXPECT_EQ(toasts_.last(), tr(QStringLiteral("pos.session.movement_updated")));

  // The movement's own note and side go back with a new amount.
  click(rowButton(0, QStringLiteral("movementEdit")));
  // setText replaces the 9.00 already in the editor, where typed keys would be mixed into it.
  shown<QLineEdit>(QStringLiteral("movementEditAmount"))->setText(QStringLiteral("11"));
  click(rowButton(0, QStringLiteral("movementSave")));
  ORVO_WAIT_EQ(*changes_, 2);
  // back() takes the latest request for this movement; waiting for the second change ensures that
  // it has been sent.
  EXPECT_EQ(*requestsTo(movementsPath(QStringLiteral("/41"))).back().json,
            (backend::Json{{"_method", "PUT"}, {"type", "pay_out"}, {"amount", 11.0}, {"note", "Ice"}}));
}

TEST_F(MovementsPanelTest, ADeleteIsConfirmedFirst) {
  store(movement(7, "pay_in", 5));
  PosSessionMovementsPanel* p = panel({movement(7, "pay_in", 5)});
  // Typed in advance so that the empty field at the end shows that the delete cleared it.
  p->amountField()->setText(QStringLiteral("8"));
  click(rowButton(0, QStringLiteral("movementDelete")));
  ORVO_WAIT_TRUE(shown<QWidget>(QStringLiteral("confirmDialog")) != nullptr);
  click(shown<QPushButton>(QStringLiteral("dialogCancel")));
  // The first dialog has to be gone before the second delete, or the next wait could be met by the
  // old one.
  ORVO_WAIT_EQ(dialogsOpen(), 0);
  EXPECT_TRUE(requestsTo(movementsPath(QStringLiteral("/7"))).empty());

  click(rowButton(0, QStringLiteral("movementDelete")));
  ORVO_WAIT_TRUE(shown<QWidget>(QStringLiteral("confirmDialog")) != nullptr);
  saveScreenshot(QStringLiteral("movement-delete-confirm-en"));
  click(shown<PosDialogFooter>()->primaryButton());
  ORVO_WAIT_EQ(*changes_, 1);
  const auto sent = requestsTo(movementsPath(QStringLiteral("/7")));
  ASSERT_EQ(sent.size(), 1u);
  // A delete goes out with the real HTTP method, while an edit names its method in the body as
  // _method.
  EXPECT_EQ(sent[0].method, QByteArray("DELETE"));
  EXPECT_EQ(toasts_.last(), tr(QStringLiteral("pos.session.movement_deleted")));
  EXPECT_TRUE(p->amountField()->text().isEmpty()) << "the classic delete empties the add fields";
}

// The one confirmation of a delete asks with the translated cancel in both looks and both languages.
TEST_F(MovementsPanelTest, TheDeleteConfirmationCancelsInTheCashiersLanguageInBothLooks) {
  // Stored once for all twelve rounds (two languages, three sizes, two looks): each ends in a
  // cancel, so the movement is never used up.
  store(movement(7, "pay_in", 5));
  for (const char* language : {"en", "ar"}) {
    for (const QSize size : {QSize(420, 860), QSize(1024, 600), QSize(1366, 768)}) {
      // Comes before panel(), which takes screen_ as the parent and its width as the limit for the
      // new panel.
      openWindow(QString::fromLatin1(language), size);
      for (const bool modern : {false, true}) {
        SCOPED_TRACE(std::string(language) + (modern ? " modern " : " classic ") + std::to_string(size.width()));
        applyLook(modern ? Look::Modern : Look::Classic);
        panel({movement(7, "pay_in", 5)}, true, modern);
        click(rowButton(0, QStringLiteral("movementDelete")));
        ORVO_WAIT_TRUE(shown<QWidget>(QStringLiteral("confirmDialog")) != nullptr);
        auto* cancel = shown<QPushButton>(QStringLiteral("dialogCancel"));
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->text(), tr(QStringLiteral("common.cancel")));
        saveScreenshot(QStringLiteral("movement-delete-confirm-%1-%2-%3")
                           .arg(QString::fromLatin1(language), modern ? QStringLiteral("modern") : QStringLiteral("classic"))
                           .arg(size.width()));
        click(cancel);
        ORVO_WAIT_EQ(dialogsOpen(), 0);
      }
    }
  }
  // Checked once after the loops, so a single delete request from any of the rounds would fail it.
  EXPECT_TRUE(requestsTo(movementsPath(QStringLiteral("/7"))).empty());
}

}  // namespace
}  // namespace orvo::test
