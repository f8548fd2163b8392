#pragma once

#include <QString>

namespace orvo {

// One segment of a URL path built from an id or free text: every byte of the text's UTF-8 form
// other than the unreserved A-Z a-z 0-9 "-" "." "_" "~" becomes %XX (upper-case hex), so "/", "?",
// "#", "%" and blanks cannot change the path or start a query.
//
// The segments "." and ".." cannot be sent as such: they would walk up the path. "%2E" is no help,
// because QUrl (like any URL normaliser) decodes escaped unreserved characters back to "." before
// the request is sent. So each dot of such a segment becomes "%252E", the escape of the text
// "%2E": the back end reads the segment as the literal text "%2E%2E", which names no record.
//
// An empty text gives the empty text, which would leave an empty segment ("a//b"): callers refuse
// empty ids before building a path.
QString encodePathSegment(const QString& segment);

}  // namespace orvo
