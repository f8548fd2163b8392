#include "core/printing/template_layout_job.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QIODevice>

#include <algorithm>
#include <cstring>

#include "core/printing/template_html_page.h"
#include "platform/system/process_limits.h"

namespace orvo::template_layout {

namespace {

constexpr qsizetype kHeader = 4;
// No frame is larger: a preview band at the widest card and highest pixel ratio is far below it.
constexpr quint32 kMaxFrame = 512u * 1024u * 1024u;

// A page's pixels are mostly blank (zero): they cross the pipe as runs of blank words, each followed by the
// words up to the next run, and read back with copies into a blank image, far cheaper than an inflate.
// A run of blank words shorter than this stays with the words around it.
constexpr qsizetype kShortestBlankRun = 4;

void appendWord(QByteArray& out, quint32 word) { out.append(reinterpret_cast<const char*>(&word), sizeof word); }

QByteArray packPixels(const QImage& image) {
  const auto* words = reinterpret_cast<const quint32*>(image.constBits());
  const qsizetype count = image.sizeInBytes() / qsizetype(sizeof(quint32));
  QByteArray out;
  qsizetype at = 0;
  while (at < count) {
    qsizetype inked = at;
    while (inked < count && words[inked] == 0) ++inked;
    qsizetype end = inked;
    while (end < count) {
      if (words[end] != 0) {
        ++end;
        continue;
      }
      qsizetype blank = end;
      while (blank < count && words[blank] == 0 && blank - end < kShortestBlankRun) ++blank;
      if (blank - end >= kShortestBlankRun || blank == count) break;
      end = blank;
    }
    appendWord(out, quint32(inked - at));
    appendWord(out, quint32(end - inked));
    out.append(reinterpret_cast<const char*>(words + inked), (end - inked) * qsizetype(sizeof(quint32)));
    at = end;
  }
  return out;
}

// Fills the blank image's words from packPixels' runs; false when they do not make exactly its words.
bool unpackPixels(const QByteArray& packed, QImage& image) {
  auto* words = reinterpret_cast<quint32*>(image.bits());
  const qsizetype count = image.sizeInBytes() / qsizetype(sizeof(quint32));
  const char* data = packed.constData();
  const qsizetype size = packed.size();
  qsizetype at = 0;
  qsizetype read = 0;
  while (read < size) {
    quint32 blank = 0;
    quint32 inked = 0;
    if (size - read < qsizetype(2 * sizeof(quint32))) return false;
    std::memcpy(&blank, data + read, sizeof blank);
    std::memcpy(&inked, data + read + sizeof blank, sizeof inked);
    read += qsizetype(2 * sizeof(quint32));
    if (qsizetype(blank) > count - at) return false;
    at += blank;
    if (qsizetype(inked) > count - at || qsizetype(inked) > (size - read) / qsizetype(sizeof(quint32))) return false;
    std::memcpy(words + at, data + read, size_t(inked) * sizeof(quint32));
    at += inked;
    read += qsizetype(inked) * qsizetype(sizeof(quint32));
  }
  return at == count;
}

void writeImage(QDataStream& out, const QImage& image) {
  out << qint32(image.width()) << qint32(image.height()) << qint32(image.format()) << double(image.devicePixelRatio());
  if (image.isNull()) return;
  out << qint64(image.bytesPerLine());
  out << packPixels(image);
}

QImage readImage(QDataStream& in) {
  qint32 width = 0;
  qint32 height = 0;
  qint32 format = 0;
  double ratio = 1;
  in >> width >> height >> format >> ratio;
  if (width <= 0 || height <= 0 || format <= QImage::Format_Invalid || format >= QImage::NImageFormats) return {};
  qint64 bytesPerLine = 0;
  in >> bytesPerLine;
  QImage image(width, height, QImage::Format(format));
  if (image.isNull() || image.bytesPerLine() != bytesPerLine) {
    in.setStatus(QDataStream::ReadCorruptData);
    return {};
  }
  QByteArray packed;
  in >> packed;
  image.fill(0);
  if (!unpackPixels(packed, image)) {
    in.setStatus(QDataStream::ReadCorruptData);
    return {};
  }
  image.setDevicePixelRatio(ratio);
  return image;
}

// Reads exactly `size` bytes, waiting for them (a pipe read as a file blocks until bytes come); false
// when the input ends first.
bool readExactly(QIODevice& in, char* data, qint64 size) {
  qint64 got = 0;
  while (got < size) {
    const qint64 read = in.read(data + got, size - got);
    if (read <= 0) return false;
    got += read;
  }
  return true;
}

}  // namespace

QByteArray frame(const QByteArray& payload) {
  QByteArray out;
  out.reserve(kHeader + payload.size());
  const quint32 size = quint32(payload.size());
  const char header[kHeader] = {char(size & 0xff), char((size >> 8) & 0xff), char((size >> 16) & 0xff),
                                char((size >> 24) & 0xff)};
  out.append(header, kHeader);
  out.append(payload);
  return out;
}

std::optional<QByteArray> takeFrame(QByteArray& buffer) {
  if (buffer.size() < kHeader) return std::nullopt;
  const auto byte = [&buffer](int i) { return quint32(uchar(buffer.at(i))); };
  const quint32 size = byte(0) | (byte(1) << 8) | (byte(2) << 16) | (byte(3) << 24);
  if (size > kMaxFrame) {
    // Not a frame of ours: nothing more can be read from this stream.
    buffer.clear();
    return QByteArray();
  }
  if (buffer.size() - kHeader < qsizetype(size)) return std::nullopt;
  QByteArray payload = buffer.mid(kHeader, size);
  buffer.remove(0, kHeader + size);
  return payload;
}

bool isLastAnswer(const QByteArray& payload) {
  // An answer starts with its outcome, one byte (encodeAnswer).
  return payload.isEmpty() || quint8(payload.at(0)) != quint8(Outcome::band);
}

QByteArray encodeJob(const Job& job) {
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  out.setVersion(QDataStream::Qt_6_4);
  out << quint8(job.kind) << job.html << qint32(job.width) << double(job.pixelRatio) << qint32(job.visibleHeight);
  return bytes;
}

std::optional<Job> decodeJob(const QByteArray& bytes) {
  QDataStream in(bytes);
  in.setVersion(QDataStream::Qt_6_4);
  quint8 kind = 0;
  Job job;
  qint32 width = 0;
  double ratio = 1;
  qint32 visible = 0;
  in >> kind >> job.html >> width >> ratio >> visible;
  if (in.status() != QDataStream::Ok || kind < quint8(JobKind::preview) || kind > quint8(JobKind::png)) return std::nullopt;
  job.kind = JobKind(kind);
  job.width = width;
  job.pixelRatio = ratio;
  job.visibleHeight = visible;
  return job;
}

QByteArray encodeAnswer(const Answer& answer) {
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  out.setVersion(QDataStream::Qt_6_4);
  // A raster job is mostly blank rows too.
  out << quint8(answer.outcome) << quint8(answer.refusal) << qCompress(answer.bytes, 1) << qint32(answer.top)
      << qint32(answer.pageHeight) << answer.refusedUrls << answer.message;
  writeImage(out, answer.image);
  return bytes;
}

std::optional<Answer> decodeAnswer(const QByteArray& bytes) {
  QDataStream in(bytes);
  in.setVersion(QDataStream::Qt_6_4);
  quint8 outcome = 0;
  quint8 refusal = 0;
  qint32 top = 0;
  qint32 pageHeight = 0;
  Answer answer;
  QByteArray packed;
  in >> outcome >> refusal >> packed >> top >> pageHeight >> answer.refusedUrls >> answer.message;
  answer.bytes = qUncompress(packed);
  answer.image = readImage(in);
  if (in.status() != QDataStream::Ok || outcome < quint8(Outcome::band) || outcome > quint8(Outcome::failed) ||
      refusal < quint8(TemplatePageRefusal::tooLarge) || refusal > quint8(TemplatePageRefusal::malformed)) {
    return std::nullopt;
  }
  answer.outcome = Outcome(outcome);
  answer.refusal = TemplatePageRefusal(refusal);
  answer.top = top;
  answer.pageHeight = pageHeight;
  return answer;
}

int serve(QIODevice& in, QIODevice& out) {
  // Ready: an answer before any job.
  Answer ready;
  ready.outcome = Outcome::done;
  const QByteArray hello = frame(encodeAnswer(ready));
  if (out.write(hello) != hello.size()) return 3;
  for (;;) {
    char header[kHeader];
    if (!readExactly(in, header, kHeader)) return 0;
    const auto byte = [&header](int i) { return quint32(uchar(header[i])); };
    const quint32 size = byte(0) | (byte(1) << 8) | (byte(2) << 16) | (byte(3) << 24);
    // Not a job: said at once rather than waited for, which would look like a slow layout.
    const auto malformed = [&out] {
      Answer refused;
      refused.outcome = Outcome::refused;
      refused.refusal = TemplatePageRefusal::malformed;
      const QByteArray bytes = frame(encodeAnswer(refused));
      out.write(bytes);
      return 2;
    };
    if (size > kMaxJobFrame) return malformed();
    QByteArray payload(qsizetype(size), Qt::Uninitialized);
    if (!readExactly(in, payload.data(), size)) return 0;
    const std::optional<Job> job = decodeJob(payload);
    if (!job) return malformed();
    bool written = true;
    TemplateHtmlPage::perform(*job, [&out, &written](const Answer& answer) {
      const QByteArray bytes = frame(encodeAnswer(answer));
      written = written && out.write(bytes) == bytes.size();
    });
    if (!written) return 3;
  }
}

QString programPath() {
  return QDir(QCoreApplication::applicationDirPath()).filePath(programFileName(QStringLiteral("orvo-template-layout")));
}

}  // namespace orvo::template_layout
