#pragma once
// What a terminal type can do, as its terminfo description says: the strings
// that move the cursor, erase, insert and delete characters, scroll a region,
// repeat a character, set colours and attributes and switch the terminal's
// modes. They are read once at the start, without padding (no terminal that
// shows this program needs delays), and formatted here when used.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace brimo::terminal {

class TerminalCaps {
 public:
  // Reads the description of term (null: $TERM). False when there is none or
  // it cannot address the cursor.
  bool load(const char* term);

  // Erasing fills with the current background colour (bce). tmux does so
  // too (since 2.4), although its own descriptions leave it out, as they
  // leave out ech and rep, which it also understands (rep since 2.6, 2017):
  // descriptions named tmux get them.
  bool back_colour_erase = false;
  // Number of colours, 0 without colours (or without a way to set them).
  int colours = 0;
  // The parameters of SGR can be combined into one sequence, the reset's
  // among them: sgr0, bold, reverse, underline and the colours are plain
  // ECMA-48 sequences. Otherwise each change is sgr0 and the strings that
  // the description has for what is to be on.
  bool ecma_sgr = false;
  // The reset's parameters: "0", or the terminal's own where its sgr0 says
  // more ("0;10" on terminals that also select the primary font).
  std::string sgr_reset = "0";
  // Attributes are switched off one by one (22, 24, 27) rather than by a
  // reset: terminals whose reset is the plain one.
  bool sgr_off_codes = false;
  // The reset also leaves the line-drawing set (its sgr0 holds rmacs).
  bool reset_ends_line_drawing = false;
  // Reverse video and bold show with colours (ncv says which do not).
  bool reverse_with_colours = true;
  bool bold_with_colours = true;
  // rep repeats any character, not only ASCII ones. tmux (3.3 at least)
  // repeats only ASCII characters, whatever TERM says inside it.
  bool repeat_any_glyph = false;
  // Writing the last cell of the screen scrolls it (am without xenl).
  bool last_cell_scrolls = false;

  // Fixed strings, empty when the terminal has none.
  std::string clear, home, cr, el, ed;
  std::string smcup, rmcup, smkx, rmkx, civis, cnorm, enacs, smacs, rmacs;
  std::string sgr0, bold, rev, smul;
  // Without UTF-8: the terminal's character for each line-drawing letter
  // (acsc), 0 where it has none.
  char acs[128] = {};

  // Parameterised strings; empty when the terminal lacks the capability.
  // Those of one count are kept once formatted (the renderer weighs many).
  std::string cup(int row, int col) const;
  const std::string& hpa(int col) const;
  const std::string& vpa(int row) const;
  const std::string& cuf(int n) const;
  const std::string& cub(int n) const;
  const std::string& cuu(int n) const;
  const std::string& cud(int n) const;
  const std::string& ich(int n) const;
  const std::string& dch(int n) const;
  const std::string& ech(int n) const;
  const std::string& il(int n) const;
  const std::string& dl(int n) const;
  // Scrolls the scroll region up (indn: text moves up) or down (rin).
  const std::string& scroll_up(int n) const;
  const std::string& scroll_down(int n) const;
  // One line, from the region's bottom row (ind) or top row (ri).
  const std::string& index() const { return ind_; }
  const std::string& reverse_index() const { return ri_; }
  std::string csr(int top, int bottom) const;
  bool has_scroll_region() const { return !csr_.empty(); }
  // What puts the scroll region back to the whole screen.
  std::string csr_reset(int rows) const;
  // Repeats the character just written n more times (rep); empty when the
  // terminal cannot, or when its rep prints the character itself.
  const std::string& repeat_last(int n) const;
  // The colour's SGR parameters ("38;5;37") or, without the ECMA-48 form
  // (ecma_sgr), the whole string.
  std::string foreground(uint32_t colour) const;
  std::string background(uint32_t colour) const;
  // Whether a line feed moves one row down here (cud1 is a plain LF).
  bool line_feed_moves_down() const { return lf_down_; }

 private:
  enum class Memo { Hpa, Vpa, Cuf, Cub, Cuu, Cud, Ich, Dch, Ech, Il, Dl, Indn, Rin, Rep, Count };
  static constexpr int kMemoRoom = 512;
  const std::string& memo(Memo which, int n, std::string (*make)(const TerminalCaps&, int)) const;

  std::string cup_, hpa_, vpa_, cuf_, cub_, cuu_, cud_, cuf1_, cub1_, cuu1_;
  std::string ich_, ich1_, dch_, dch1_, ech_, il_, il1_, dl_, dl1_, indn_, rin_, ind_, ri_;
  std::string csr_, rep_, setaf_, setab_;
  bool lf_down_ = false;
  bool standard_cup_ = false;
  // A deque, so that what a look-up returned stays where it is as the memo grows.
  mutable std::deque<std::string> memo_[int(Memo::Count)];
  mutable std::vector<bool> known_[int(Memo::Count)];
  mutable std::string scratch_;
};

// The parameters of a plain ECMA-48 SGR sequence ("\x1b[38;5;37m" gives
// "38;5;37"), or empty when it is anything else.
std::string sgr_parameters(const std::string& sequence);

}  // namespace brimo::terminal
