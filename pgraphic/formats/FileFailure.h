// How readers and writers raise: every failure of the format's exception class, and of its kind.
#pragma once

#include "pgraphic/Exceptions.h"
#include "platform/Stream.h"

#include <string>
#include <type_traits>
#include <utility>

namespace pg {

// The kind of failures that are the caller's mistake (an image index the file does not have, an
// image a writer cannot store) or that no kind describes.
struct TNoKind;

// Raises `message` as a failure of the class TClass and the kind TKind about `format`; a format
// without a class of its own names EPixelGraphic, and its failures are of their kind alone.
template <class TKind, class TClass>
[[noreturn]] void RaiseFileFailure(const std::string& message, const std::string& format) {
    if constexpr (std::is_same_v<TKind, TNoKind>)
        throw TClass(message, format);
    else if constexpr (std::is_same_v<TClass, EPixelGraphic>)
        throw TKind(message, format);
    else
        throw EPGFileFailure<TClass, TKind>(message, format);
}

// Runs a reader's or writer's work, and raises a failure of its stream as the format's: a read
// that finds the data at an end (a header or block the stream no longer holds) as a cut file,
// any other as a failing stream. The message stays the stream's.
template <class TClass, class TWork>
decltype(auto) WithStreamFailures(const std::string& format, TWork&& work) {
    try {
        return std::forward<TWork>(work)();
    } catch (const platform::EReadError& e) {
        RaiseFileFailure<EPGFileCut, TClass>(e.what(), format);
    } catch (const platform::EStreamError& e) {
        RaiseFileFailure<EPGIOError, TClass>(e.what(), format);
    }
}

} // namespace pg
