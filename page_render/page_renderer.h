#pragma once

// Turns one print job, the bytes a program sends to its PCL printer, into
// pages: a PDF file of all the pages with real text, or one PNG image a page
// at 300 dots per inch (page 1 in the file named, page n beside it with "-n"
// before the extension: "screen.png", "screen-2.png", ...). The caller begins
// a job by making a renderer and ends it with finish().
//
// Files already there are replaced whole, or, for ExistingFile::kept, left
// alone: the job then writes only files of new names, mode 0600, and fails
// on a name that is taken.
//
//   PageRenderer renderer(PageFormat::pdf, "route.pdf");
//   renderer.feed(bytes);
//   if (!renderer.finish()) report(renderer.error());

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "page_render/output_file.h"

namespace page_render {

enum class PageFormat { pdf, png };

class PageRenderer {
 public:
  PageRenderer(PageFormat format, std::filesystem::path path, ExistingFile existing = ExistingFile::replaced);
  // A job not finished leaves no file of its own behind (a PNG page already
  // written stays).
  ~PageRenderer();
  PageRenderer(const PageRenderer&) = delete;
  PageRenderer& operator=(const PageRenderer&) = delete;

  // Pages are written as they are ejected. After a failure the bytes are
  // dropped.
  void feed(std::span<const std::uint8_t> bytes);
  void feed(std::string_view bytes);
  // Ejects the last page and completes the files; false when a page could
  // not be written, with error() saying why. A job without any page gives
  // one blank page.
  bool finish();

  // Printer commands the interpreter does not carry out, passed over.
  std::uint64_t skipped_commands() const;
  int pages_written() const;
  const std::string& error() const;

 private:
  struct Job;
  std::unique_ptr<Job> job_;
};

// Hands back the fonts cairo and fontconfig keep loaded for the process, for
// a program about to end with no renderer left, so that a leak checker sees
// only the program's own memory.
void release_font_caches();

// The file of page `page` (from 1) of a PNG job written to `path`.
std::filesystem::path png_page_path(const std::filesystem::path& path, int page);

}  // namespace page_render
