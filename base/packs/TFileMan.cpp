// TFileMan: game files by name from a pack archive or a folder.
#include "base/packs/TFileMan.h"

#include "base/util/PathUtils.h"
#include "base/packs/TXePack.h"
#include "base/packs/TXeSafeFile.h"
#include "base/util/XeText.h"
#include "platform/classes/Application.h"
#include "platform/classes/Exception.h"
#include "platform/classes/Format.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// The folder listing's matching: a name without a dot also matches as if it ended in one, so that
// "*.*" takes every file and "*." those without an extension.
bool FolderNameMatches(const AnsiString& mask, const AnsiString& name)
{
    // A name that has a dot is tried only as it stands; one without a dot gets a second try with a
    // dot appended.
    return WildCardCmp(mask.c_str(), name.c_str()) ||
           (name.find('.') == AnsiString::npos && WildCardCmp(mask.c_str(), (name + ".").c_str()));
}

bool EndsInBackslash(const AnsiString& text)
{
    // The last byte counts as a separator only when it is a single-byte character, so a backslash
    // byte that ends a multi-byte character is not taken for one.
    return !text.empty() && text.back() == '\\' && StrByteType(text, text.size() - 1) == mbSingleByte;
}

} // namespace

TFileMan::TFileMan(TComponent* owner) : TComponent(owner) {}

TFileMan::~TFileMan()
{
    if (OnError) {
        // Streams never passed to Close are reported through OnError, newest first; without a
        // handler nothing is reported.
        while (!pointers_.empty()) {
            const TFilePointer pointer = pointers_.back();
            // The entry is popped before the handler runs, so a handler that throws cannot make
            // the loop repeat it; the exception is shown and the rest are still reported.
            pointers_.pop_back();
            try {
                OnError(this, Format("NotClose %08x:Call(%08x)",
                                     static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(pointer.stream)), pointer.caller));
            } catch (const std::exception& error) {
                Application().ShowException(error);
            }
        }
    }
    // Only a pack this object built through BindOwnedPack is deleted; one given to
    // InitPack(TXePack*) stays with its owner.
    if (ownsPack_)
        delete pack_;
}

// Gives 0 when there is no OnError to report to; otherwise, for example, a return address of
// 0x401005 gives 0x401000.
std::uint32_t TFileMan::CallerOf(void* returnAddress) const
{
    // The call instruction before the return address is 5 bytes long.
    return OnError ? static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(returnAddress) - 5) : 0;
}

// ---- Binding ---------------------------------------------------------------------------------------

bool TFileMan::BindOwnedPack(const std::function<bool(TXePack&)>& load)
{
    auto pack = std::make_unique<TXePack>(this);
    if (!load(*pack))
        return false; // the unique_ptr destroys it, which takes it off this owner's list
    // pack_ is set only after load succeeded, so it never points at a pack whose load failed.
    pack_ = pack.release();
    ownsPack_ = true;
    bound_ = true;
    return true;
}

bool TFileMan::InitPack(const AnsiString& fileName)
{
    // Finish runs before the lambda, so the failedPack_ and packFault_ it writes on failure are
    // kept for the caller, not cleared.
    Finish();
    // Whatever stands at the pack's name is tried as the pack, so that a folder or a file that is
    // no pack is told as that pack, not taken for a missing one.
    if (!FileSystem::Exists(fileName))
        return false;
    return BindOwnedPack([&](TXePack& pack) {
        if (pack.OpenPack(fileName))
            return true;
        failedPack_ = fileName;
        packFault_ = pack.LoadFault();
        return false;
    });
}

bool TFileMan::InitPack(TXePack* pack)
{
    Finish();
    if (pack == nullptr)
        return false;
    pack_ = pack;
    // The pack belongs to someone else; this registration makes Notification clear pack_ when that
    // pack is destroyed.
    pack_->FreeNotification(this);
    ownsPack_ = false;
    bound_ = true;
    return true;
}

bool TFileMan::InitPack(TStream* stream)
{
    Finish();
    return BindOwnedPack([&](TXePack& pack) { return pack.LoadPackStream(stream); });
}

bool TFileMan::InitDir(const AnsiString& folder)
{
    // Unbound, Finish is skipped, so the failure details of an earlier InitPack survive.
    if (bound_)
        Finish();
    directory_ = folder;
    // "data" becomes "data\", "data\" is kept, and an empty folder stays empty so names are used
    // as given.
    if (!directory_.empty() && !EndsInBackslash(directory_))
        directory_ += '\\';
    bound_ = true;
    return true;
}

void TFileMan::Finish()
{
    // pack_ is cleared before the delete, so a removal notice the pack sends while being destroyed
    // no longer matches it in Notification.
    TXePack* pack = std::exchange(pack_, nullptr);
    if (pack != nullptr && ownsPack_)
        delete pack;
    else if (pack != nullptr)
        RemoveFreeNotification(pack);
    directory_.clear();
    failedPack_.clear();
    packFault_.clear();
    bound_ = false;
}

void TFileMan::Notification(TComponent* component, TOperation operation)
{
    // Only the binding is dropped; streams already made from the pack stay on the open list.
    if (operation == opRemove && component != nullptr && component == pack_) {
        pack_ = nullptr;
        bound_ = false;
    }
    TComponent::Notification(component, operation);
}

AnsiString TFileMan::Directory() const
{
    // Drops the backslash InitDir added: "data\" gives "data".
    return directory_.empty() ? directory_ : directory_.substr(0, directory_.size() - 1);
}

// ---- Streams ---------------------------------------------------------------------------------------

TStream* TFileMan::Record(TStream* stream, const AnsiString& name, std::uint32_t caller)
{
    // A failed open or create is reported with the caller's address and the name; a success is
    // listed so the destructor can report it if never closed.
    if (stream == nullptr) {
        if (OnError)
            OnError(this, Format("FileOpenErr Call(%08x)", caller) + " [" + name + "]");
        return nullptr;
    }
    AddPointerList({stream, caller});
    return stream;
}

TStream* TFileMan::Open(const AnsiString& name)
{
    const std::uint32_t caller = CallerOf(__builtin_return_address(0));
    if (!bound_)
        return nullptr;
    TStream* stream = nullptr;
    // A name the pack or folder lacks yields nullptr, which Record then reports as an open error.
    if (FileIsExist(name)) {
        if (pack_ != nullptr) {
            stream = pack_->XeMakeStream(name.c_str());
        } else {
            try {
                stream = new TFileStream(directory_ + name, fmOpenRead | fmShareDenyWrite);
            } catch (const EStreamError&) {
                stream = nullptr;
            }
        }
    }
    return Record(stream, name, caller);
}

// The file is written under a temporary name and takes its own name when the stream is closed,
// unless a write failed: a failed save never destroys the previous one.
TStream* TFileMan::Create(const AnsiString& name)
{
    const std::uint32_t caller = CallerOf(__builtin_return_address(0));
    // Writing goes only to a folder; bound to a pack, Create yields nullptr without a report.
    if (!bound_ || pack_ != nullptr)
        return nullptr;
    TStream* stream = nullptr;
    try {
        stream = new TXeSafeFileStream(directory_ + name);
    } catch (const EStreamError&) {
        stream = nullptr;
    }
    return Record(stream, name, caller);
}

void TFileMan::Close(TStream*& stream)
{
    if (stream == nullptr)
        return;
    // The list is matched on the stream alone; a stream not listed here is still deleted, and the
    // caller's pointer is nulled so a second Close does nothing.
    DelPointerList({stream, 0});
    delete stream;
    stream = nullptr;
}

bool TFileMan::AddPointerList(TFilePointer pointer)
{
    pointers_.push_back(pointer);
    return true;
}

bool TFileMan::DelPointerList(TFilePointer pointer)
{
    const auto found =
        std::find_if(pointers_.begin(), pointers_.end(), [&](const TFilePointer& p) { return p.stream == pointer.stream; });
    if (found == pointers_.end())
        return false;
    pointers_.erase(found);
    return true;
}

// ---- Queries ---------------------------------------------------------------------------------------

bool TFileMan::FileIsExist(const AnsiString& name) const
{
    if (!bound_)
        return false;
    if (pack_ != nullptr)
        return pack_->CheckFileName(name.c_str()) >= 0;
    return ::FileIsExist((directory_ + name).c_str());
}

bool TFileMan::GetFileTime(const AnsiString& name, FILETIME* time) const
{
    if (!bound_ || time == nullptr)
        return false;
    if (pack_ != nullptr)
        return pack_->GetFileTime(pack_->CheckFileName(name.c_str()), time);
    if (!FileIsExist(name))
        return false;
    const auto written = FileSystem::LastWriteTime(directory_ + name);
    if (!written)
        return false;
    *time = FileTimeFromUnixNanoseconds(*written);
    return true;
}

void TFileMan::FindFirst(const AnsiString& pattern)
{
    // Only the cursors are reset; the pack or folder is read on the first FindNext.
    pattern_ = pattern;
    folderSearchRunning_ = false;
    folderHits_.clear();
    folderNext_ = 0;
    packIndex_ = 0;
}

bool TFileMan::FindNext(AnsiString& name)
{
    if (!bound_ || pattern_.empty())
        return false;
    const bool found = pack_ != nullptr ? FindNextInPack(name) : FindNextInFolder(name);
    // Clearing the pattern ends the search: later calls return false until FindFirst starts
    // another.
    if (!found)
        pattern_.clear();
    return found;
}

bool TFileMan::FindNextInPack(AnsiString& name)
{
    char entry[XePackFullNameSize];
    // packIndex_ of -1 marks a pack search already run to its end; entries whose name cannot be
    // read or is empty are skipped.
    while (packIndex_ >= 0) {
        if (packIndex_ >= pack_->GetFileNum()) {
            packIndex_ = -1;
            return false;
        }
        if (!pack_->GetFileName(packIndex_++, entry) || entry[0] == '\0')
            continue;
        if (WildCardCmp(pattern_.c_str(), entry)) {
            name = entry;
            return true;
        }
    }
    return false;
}

bool TFileMan::FindNextInFolder(AnsiString& name)
{
    // The pattern's path part picks the folder, listed once per search; its name part is the mask,
    // so "save\*.dat" lists directory_ plus "save\" and matches "*.dat".
    const AnsiString mask = ExtractFileName(pattern_);
    if (!folderSearchRunning_) {
        folderHits_ = FileSystem::List(directory_ + ExtractFilePath(pattern_));
        folderNext_ = 0;
        folderSearchRunning_ = true;
    }
    while (folderNext_ < folderHits_.size()) {
        const FileSystem::DirEntry& hit = folderHits_[folderNext_++];
        // Subfolders are never returned, and the name comes back without the pattern's path.
        if (!hit.directory && FolderNameMatches(mask, hit.name)) {
            name = hit.name;
            return true;
        }
    }
    folderSearchRunning_ = false;
    folderHits_.clear();
    return false;
}
