// The title screen and the logo picture: the product and publisher lines that the student leaves
// with the space bar, and the four-colour logo shown for five to six seconds before them.
#include <cstdio>

#include "menu/menu.h"
#include "platform/file_store.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "winlib/window.h"

namespace menu {

const std::array<TitleLine, 9> title_lines = {{
    {5, 36, 10, "CORVALE"},
    {7, 29, 7, "ORQ ENGLISH : TEST #1"},
    {9, 16, 7, "A Self-Study Course for the ORQ English Section"},
    {11, 29, 10, "(c) 1991 Corvale Press"},
    {13, 27, 3, "All Rights Reserved Worldwide"},
    {15, 13, 3, "Produced by the Marrowby Lane Courseware Studio"},
    {16, 13, 3, "for Corvale Press, Ashwick"},
    {18, 13, 3, "No part of this program may be copied or reproduced"},
    {19, 13, 3, "without the written permission of Corvale Press."},
}};

namespace {

constexpr std::uint8_t kMissingByte = 255;  // four pixels of colour 3
constexpr int kLogoBackground = 1;          // blue
constexpr int kLogoSeconds = 5;

}  // namespace

bool probe_logo_mode() {
  if (!platform::graphics_begin()) return false;
  platform::graphics_end();
  return true;
}

void show_logo() {
  // Only a regular file: a FIFO or a device in the picture's place would block the start.
  const platform::InputFile file = platform::open_regular_stream(kLogoFile);
  if (!file) winlib::fatal_file_error(winlib::ERR_OPEN, "DISPLAY", kLogoFile);
  if (!platform::graphics_begin()) return;
  platform::set_background_colour(kLogoBackground);
  // The file is taken as it is: a short one leaves its missing part in colour 3, a longer one is
  // read no further than the picture.
  platform::PictureMemory& picture = platform::picture_memory();
  const std::size_t got = std::fread(picture.data(), 1, picture.size(), file.get());
  for (std::size_t i = got; i < picture.size(); ++i) picture[i] = kMissingByte;

  // Until the clock has passed t0 + 5: between five and six seconds. Keys stay queued for the
  // title screen.
  const std::int32_t t0 = platform::system_time();
  for (std::int32_t now = t0; now <= t0 + kLogoSeconds; now = platform::system_time())
    platform::wait_seconds(t0 + kLogoSeconds + 1 - now);
  platform::graphics_end();
}

void title_screen() {
  using namespace winlib;
  clear_screen();
  set_cursor(0, 0);
  make_window(0, "", 0, 0, 24, 78, 0);
  window_open(0, FRAME_SINGLE);
  window_clear(0);
  for (const TitleLine& line : title_lines) {
    window_xy(0, line.row, line.column);
    window_puts(0, line.text, line.attribute);
  }
  window_xy(0, 22, 0);
  window_puts(0, " <SPACE BAR> START            \n", 7);
  const std::uint16_t key = wait_for_keys({platform::kKeyEsc, platform::kKeySpace}, 0);
  if (platform::is_char_key(key, platform::kKeyEsc)) platform::exit_program(RESULT_TITLE_EXIT);
  window_close(0, 1);
}

}  // namespace menu
