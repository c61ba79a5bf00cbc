// New files that take the place of a user's file, or that must appear only complete: every such file
// is written here, so that a crash, a kill or a full disk never leaves a cut file or a leftover, and
// a link or special file planted under the name cannot steer the write elsewhere.
#pragma once

#include "platform/Stream.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

// Raised when a file that must not replace anything finds its name taken, also by a file that
// appeared while it was written.
class PLATFORM_EXPORT EFileExists : public EFCreateError {
public:
    using EFCreateError::EFCreateError;
};

// Writes a new file beside its target, as an unnamed file where the file system has them (else under
// a temporary name of its own, which a later write to the same target removes should a kill leave it
// behind). Commit syncs it and puts it under the target's name in one step, so readers see either
// what was there or the complete new file; without Commit nothing is left.
//
// The target must be a regular file or a free name: a folder, device, FIFO or socket under the name
// is refused. A link is followed only where the protected-links rule of the system would follow it
// (see MayFollowLink); the file it leads to is then replaced and the link stays. A file the user may
// not write is never replaced. The new file has the old one's permission bits, without the set-id,
// sticky and world-write bits; a new file gets `permissions` when given, else the usual ones less
// the umask.
class PLATFORM_EXPORT TReplacingFileStream : public TFileStream {
public:
    enum class TTarget {
        Replace,   // replaces the file of that name, if any
        CreateOnly // appears only if the name is free; never follows a link or replaces anything
    };
    explicit TReplacingFileStream(const std::string& targetName, TTarget target = TTarget::Replace,
                                  std::optional<std::uint32_t> permissions = std::nullopt);
    ~TReplacingFileStream() override;
    // Raises EWriteError when the data cannot be made durable, EFileExists when a CreateOnly target
    // was taken meanwhile, EFCreateError when the file cannot be put in place.
    void Commit();

private:
    struct TState;
    explicit TReplacingFileStream(std::unique_ptr<TState> state);

    std::unique_ptr<TState> FState;
};

// Whether replacing `path` would put the new file under the name `other` (taken as it is, without
// following a link): a logo that leads to its own backup must not overwrite it.
PLATFORM_EXPORT bool ReplacingWriteLandsOn(const std::string& path, const std::string& other);

// Seams for tests of what a kill or another process does between the steps of a commit.
namespace replacing_seam {
enum class TStep {
    Synced, // the new file is complete and durable, not yet named
    Named   // it has its temporary name, not yet the target's
};
PLATFORM_EXPORT void SetStepHook(std::function<void(TStep)> hook);
// Off: temporary files are named, as on a file system without unnamed ones.
PLATFORM_EXPORT void SetUnnamedTemporaries(bool enabled);
} // namespace replacing_seam

} // namespace platform
