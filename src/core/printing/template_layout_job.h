#pragma once

// The jobs of the layout process (orvo-template-layout) and its answers, as they travel between the
// program and that process: each a frame of a 4-byte little-endian length and its bytes. The process reads
// jobs on its standard input and writes answers on its standard output, one job at a time, until its input
// ends.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

class QIODevice;

namespace orvo {

// Why a template's page is not made.
enum class TemplatePageRefusal : quint8 {
  tooLarge = 1,   // its parsed document weighs more than its use lays out within its budget
  tooSlow = 2,    // its layout ran past its budget
  tooLong = 3,    // its page is longer than a page may be
  noContent = 4,  // it shows no text
  malformed = 5,  // the job reached the layout process broken (answered by the process, never the template's doing)
};

namespace template_layout {

enum class JobKind : quint8 { preview = 1, escPos = 2, png = 3 };

struct Job {
  JobKind kind = JobKind::preview;
  QString html;
  int width = 0;  // the preview: its width in logical pixels; a printed page: the paper's width in millimetres
  qreal pixelRatio = 1;
  int visibleHeight = 0;  // the preview: the height shown at first, drawn first (0: the whole page at once)
};

enum class Outcome : quint8 {
  band = 1,      // a band of the preview's page; more answers follow
  done = 2,      // the page: its bytes (printed), or the list of refused addresses (the preview)
  refused = 3,   // no page, for `refusal`
  failed = 4,    // no page, for `message`
  // No page, for `message`: no layout process could be started or made ready. Only the lane answers it,
  // never the process.
  unavailable = 5,
};

struct Answer {
  Outcome outcome = Outcome::failed;
  TemplatePageRefusal refusal = TemplatePageRefusal::tooSlow;
  QByteArray bytes;
  QImage image;
  int top = 0;
  int pageHeight = 0;
  QList<QUrl> refusedUrls;
  QString message;
};

// No job frame is larger: a job's template is refused before it is sent when its text passes the layout
// limits (TemplateHtmlPage::kMaxBytes), a fraction of this.
inline constexpr quint32 kMaxJobFrame = 16u * 1024u * 1024u;

// A frame around the bytes.
QByteArray frame(const QByteArray& payload);
// The bytes of the first whole frame of `buffer`, taken off it; nothing while it holds less than one.
std::optional<QByteArray> takeFrame(QByteArray& buffer);

// Whether the bytes of a frame hold a job's last answer (anything but a band), read from its first byte.
bool isLastAnswer(const QByteArray& payload);

QByteArray encodeJob(const Job& job);
std::optional<Job> decodeJob(const QByteArray& bytes);
QByteArray encodeAnswer(const Answer& answer);
std::optional<Answer> decodeAnswer(const QByteArray& bytes);

// The layout process's loop: an answer first (it is ready), then each job read from `in` done
// (TemplateHtmlPage::perform) and answered on `out`, until `in` ends. A frame larger than any job
// (kMaxJobFrame), or one that is not a job, is answered as refused `malformed` at once, and the loop ends:
// what follows on `in` is out of step. Answers the process's exit code.
int serve(QIODevice& in, QIODevice& out);

// The layout process's program, beside this program.
QString programPath();

}  // namespace template_layout
}  // namespace orvo
