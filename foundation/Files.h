// Files, folders and clipboard files: the Documents and temporary folders,
// exclusive temporary exchange files, appending lines, path tests and texts,
// reading a file up to a marker, paths in dropped text, and one file passed
// through the clipboard as its file list. The system clipboard is reached
// through calls the window layer installs (ClipboardFileCalls): the render
// line links no window library.
// Thread: ui (the clipboard-file cache is process-wide); the pure path and
// file functions may be called from any thread. Owns the clipboard-file cache.
//
// Paths are std::filesystem::path (UTF-8 inside; a std::u16string converts to
// one implicitly). Windows-style separators are converted here, at the
// file-system boundary: every function reads "\" as "/". Texts are UTF-8.
// File-system failures that are raised are std::filesystem::filesystem_error
// naming the operation ("create_directories", "temp_directory_path",
// "exists", "status", "canonical").
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace VELMOR {

using Path = std::filesystem::path;

// The extensions of the audio files the sample readers read, lower-case
// with their dot: ".wav", ".wave", ".aif", ".aiff", ".aifc", ".flac".
const std::vector<std::string>& AudioFileExtensions();
// The path's extension is one of them, in any ASCII case ("KICK.WAV" is;
// "kick.wav.txt" and a folder "a.wav/b" are not).
bool IsAudioFileName(const Path& path);

// Conversions at the file-system boundary.
Path Utf8ToPath(std::string_view text);
std::string WideToUtf8Text(const std::u16string& wide);
std::string WideToUtf8Text(const char16_t* wide);
std::string WideToUtf8Text(const Path& path);
std::u16string Utf8ToWideText(std::string_view text);

// The user's Documents folder as the system reports it; empty when it can't.
Path DocumentsFolder();
// The path with the maker's folder "Velmor" appended.
Path AppendVelmorFolder(const Path& path);
// Creates the folder and every missing parent; true when something was
// created. Throws "create_directories" on failure.
bool CreateFolders(const Path& path);

// A new folder in the system temporary folder, named by the steady clock in
// microseconds (lower-case hex); created exclusively, the next number is tried
// when the name is taken. Throws "temp_directory_path" when there is no
// temporary folder.
Path MakeTempFolder();
// Creates the file's folders, appends the text and a line end and flushes.
// Every line feed written is stored as CR LF. A file that cannot be opened
// is silently not written.
void AppendLineToFile(const Path& path, std::string_view text);
// A new file in the temporary folder named by the steady clock in hex plus
// the extension (given with its dot), created exclusively (never appended
// to: a taken name moves on to the next number), holding the text and a line
// end. Empty path when no file could be made.
Path WriteTempFile(std::string_view text, std::string_view extension);
// WriteTempFile, then SetClipboardFile with it; returns its path.
Path CopyTextAsClipboardFile(std::string_view text, std::string_view extension);
// As WriteTempFile, inside `folder` (which must exist). Empty path when no
// file could be made (also for an empty folder).
Path WriteTempFileIn(const Path& folder, std::string_view text, std::string_view extension);
// Replaces the file's contents with exactly these bytes: they go to a new
// file beside it (made exclusively under a fresh name) that is flushed to
// disk and then renamed over the path, so a failed write leaves the old file
// whole and no partial file behind. False on any failure.
bool ReplaceFile(const Path& path, std::string_view bytes);
// A folder in the temporary folder that only this user may enter (mode 0700,
// owned by us, not a link), created exclusively under a new name the first
// time and again whenever the last one was removed, is no longer private or
// no longer lies in the temporary folder.
// Files made there cannot be swapped or read by other users. Empty when no
// such folder can be made. Process-wide.
Path PrivateTempFolder();
// A new folder inside `parent` (which must exist), named by the steady
// clock in microseconds (lower-case hex), created exclusively with mode 0700
// (the next number is tried when the name is taken). Empty path when none
// could be made (also for an empty parent).
Path MakeFolderIn(const Path& parent);
// Creates the file exclusively (never appends to or replaces a file that
// exists) and writes the text and a line end, as WriteTempFileIn. Empty path
// when the file exists or could not be written.
Path WriteNewFile(const Path& path, std::string_view text);
// WriteTempFileIn(PrivateTempFolder(), ...), then SetClipboardFile with it;
// returns its path (empty, and the clipboard untouched, on failure).
Path CopyTextAsPrivateClipboardFile(std::string_view text, std::string_view extension);

// The system clipboard's file list as the window layer answers it. Until a
// table is installed there is no clipboard: nothing is put and none is read.
struct ClipboardFileCalls {
  // Puts one file on the clipboard as its file list; false when it could not.
  bool (*put)(const Path& path) = nullptr;
  // The first file of the clipboard's file list; empty when there is none.
  Path (*read)() = nullptr;
};
// Installs the calls for the whole process (null: no clipboard) and returns
// the ones they replace. The table must outlive its use. Thread: setup or ui;
// a call on another thread sees the old table or the new one, whole.
const ClipboardFileCalls* InstallClipboardFileCalls(const ClipboardFileCalls* calls);

// Puts one file on the clipboard as its file list and primes the
// clipboard-file cache with it (only when the clipboard took it). Never
// throws.
void SetClipboardFile(const Path& path);
// The first file of the clipboard's file list, re-read from the clipboard at
// most every 500 ms (steady clock); empty when there is none.
Path ClipboardFile();
// The cache becomes this path (for the next 500 ms); returns it.
Path ClipboardFile(const Path& path);
// The clipboard file is an audio file by its name (IsAudioFileName).
bool ClipboardHasAudioFile();

// Existing absolute paths written in a text (dropped text): a candidate
// starts at a drive letter, ":" and a slash, or at "/", runs to the first
// < > | " * ? NUL tab or line break, loses trailing blanks, and is kept when
// it exists.
std::vector<Path> ExtractExistingPaths(std::string_view text);

// The path's UTF-8 text, with a trailing separator when it is an existing
// folder; a root alone gives the root.
std::string PathText(const Path& path);
// The short label: an existing folder's own name, a root as it is, anything
// else the whole text.
std::string FolderText(const Path& path);

bool IsFileOrFolder(const Path& path);
// "\" read as the native separator: the form in which Windows-style texts
// reach the file system.
Path NativePath(const Path& path);
// A folder setting as it is taken: `wanted` in native form when it exists
// (IsFileOrFolder), else `kept` when it exists, else the Documents folder.
Path ExistingPathOr(const Path& wanted, const Path& kept);
// The extension (with its dot) equals the text, ignoring ASCII case.
bool HasExtension(const Path& path, std::string_view extension);
bool IsInFolder(const Path& path, const Path& folder, bool anyDepth);
bool IsSamePath(const Path& first, const Path& second);

// The file's bytes up to the first occurrence of the marker (with the marker
// when keepMarker is set), read in 64 KiB blocks; the whole file when the
// marker is empty or missing; empty when the file cannot be opened.
std::string ReadFileUntil(const Path& path, std::string_view marker = {}, bool keepMarker = false);

}  // namespace VELMOR
