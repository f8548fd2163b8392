/*
 * Checks that a password hash verifies only its own password, survives the trip through its text
 * form and refuses malformed text. A token store test follows: a token leads to its user until it
 * is revoked.
 */
#include <gtest/gtest.h>

#include "backend/auth/password_hash.h"
#include "backend/auth/token_store.h"

namespace orvo::backend {
namespace {

TEST(PasswordHashTest, VerifiesOnlyTheRightPasswordAndSaltsEachHash) {
  const PasswordHash hash = PasswordHash::create(QStringLiteral("demo1234"), 1000);
  EXPECT_TRUE(hash.verify(QStringLiteral("demo1234")));
  // Near misses in the last digit, the letter case and a trailing space must fail, so input may be
  // neither trimmed nor case-folded before hashing.
  for (const char* wrong : {"demo1235", "Demo1234", "demo1234 ", ""}) {
    EXPECT_FALSE(hash.verify(QString::fromLatin1(wrong))) << wrong;
  }
  EXPECT_FALSE(hash.encoded().contains(QStringLiteral("demo1234")));

  // Password and count are the same as above, so only a fresh salt can make the two texts differ.
  const PasswordHash again = PasswordHash::create(QStringLiteral("demo1234"), 1000);
  EXPECT_NE(hash.encoded(), again.encoded());

  const auto parsed = PasswordHash::parse(hash.encoded());
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->encoded(), hash.encoded());
  EXPECT_TRUE(parsed->verify(QStringLiteral("demo1234")));
}

TEST(PasswordHashTest, MalformedTextIsRefused) {
  const QString good = PasswordHash::create(QStringLiteral("x"), 10).encoded();
  // The text has four pieces between '$' signs. Reusing pieces 2 and 3 of a good hash leaves one
  // fault per case in most rows, such as a count of 0 or a fifth piece.
  const QStringList pieces = good.split(u'$');
  const QStringList cases{
      QString(),
      QStringLiteral("demo1234"),
      QStringLiteral("md5$10$") + pieces[2] + u'$' + pieces[3],
      QStringLiteral("pbkdf2-sha256$0$") + pieces[2] + u'$' + pieces[3],
      QStringLiteral("pbkdf2-sha256$ten$") + pieces[2] + u'$' + pieces[3],
      QStringLiteral("pbkdf2-sha256$10$") + pieces[2] + QStringLiteral("$c2hvcnQ="),  // hash too short
      QStringLiteral("pbkdf2-sha256$10$!!$") + pieces[3],
      QStringLiteral("pbkdf2-sha256$10$$") + pieces[3],
      good + QStringLiteral("$extra"),
  };
  for (const QString& text : cases) EXPECT_FALSE(PasswordHash::parse(text).has_value()) << text.toStdString();
}

TEST(TokenStoreTest, IssuesDistinctTokensUntilRevoked) {
  TokenStore tokens;
  const QString a = tokens.issue(QStringLiteral("1"));
  const QString b = tokens.issue(QStringLiteral("2"));
  EXPECT_NE(a, b);
  EXPECT_EQ(a.size(), 64);
  EXPECT_EQ(tokens.userFor(a), QStringLiteral("1"));
  EXPECT_EQ(tokens.userFor(b), QStringLiteral("2"));
  EXPECT_EQ(tokens.userFor(QString()), std::nullopt);
  // Revoking one token must leave the other user's token working.
  tokens.revoke(a);
  EXPECT_EQ(tokens.userFor(a), std::nullopt);
  EXPECT_EQ(tokens.userFor(b), QStringLiteral("2"));
}

}  // namespace
}  // namespace orvo::backend
