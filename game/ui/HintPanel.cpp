/*
 * Looks each frame for the first unseen hint whose object is active and shows it for a set time. A
 * showing hint blocks that search until its time is up; then hide() clears it and the same frame
 * may start the next. show() picks the words and stores the seen bit, which later searches read
 * back from the settings.
 */
#include "game/ui/HintPanel.h"

#include "platform/core/app_settings.h"
#include "platform/core/engine.h"
#include "platform/data/settings_store.h"
#include "platform/ui/event_system.h"

ENGINE_REGISTER_COMPONENT(HintPanel);

void HintPanel::describe(engine::ClassBuilder<HintPanel>& c) {
  c.field("panel", &HintPanel::panel);
  c.field("text", &HintPanel::text);
  c.field("when", &HintPanel::when);
  c.field("bits", &HintPanel::bits);
  c.field("touchTexts", &HintPanel::touchTexts);
  c.field("desktopTexts", &HintPanel::desktopTexts);
  c.field("heldBy", &HintPanel::heldBy);
  c.field("showTime", &HintPanel::showTime);
  c.state("showing", &HintPanel::showing);
  c.state("shownAt", &HintPanel::shownAt);
}

void HintPanel::on_start() {
  hide();
}

void HintPanel::hide() {
  showing = -1;
  if (engine::GameObject* p = panel.get()) p->set_active(false);
}

void HintPanel::show(int index) {
  showing = index;
  shownAt = engine().clock().time();
  // Touch words on a phone, and wherever the player's last press was a
  // finger (a phone's browser).
  const bool phone = engine().service<engine::AppSettings>().is_phone() ||
                     engine().service<engine::EventSystem>().last_press_was_finger();
  const auto& texts = phone ? touchTexts : desktopTexts;
  const auto& other = phone ? desktopTexts : touchTexts;
  std::string line;
  if (index < static_cast<int>(texts.size())) line = texts[index];
  // An empty or absent line falls back to the other set, so a hint written for one kind of input
  // still has words.
  if (line.empty() && index < static_cast<int>(other.size())) line = other[index];
  if (engine::Text* t = text.get()) t->set_text(line);
  if (engine::GameObject* p = panel.get()) p->set_active(true);
  // Seen once it is shown: a level left at once does not bring it back.
  const int bit = index < static_cast<int>(bits.size()) ? bits[index] : index;
  // Bits 0 to 30 keep the stored int clear of its sign bit; a number outside them is not recorded.
  if (bit < 0 || bit > 30) return;
  engine::SettingsStore& store = engine().settings();
  const int seen = store.get(kSeenKey);
  if (seen >> bit & 1) return;
  store.set(kSeenKey, seen | (1 << bit));
  store.save();
}

void HintPanel::on_update() {
  if (showing >= 0) {
    if (engine().clock().time() - shownAt < showTime) return;
    hide();
  }
  // heldBy only delays the start of a hint, since one still showing has returned above.
  for (const auto& o : heldBy)
    if (const engine::GameObject* g = o.get(); g && g->active_in_hierarchy()) return;
  const int seen = engine().settings().get(kSeenKey);
  for (int i = 0; i < static_cast<int>(when.size()); ++i) {
    const engine::GameObject* g = when[i].get();
    if (!g || !g->active_in_hierarchy()) continue;
    const int bit = i < static_cast<int>(bits.size()) ? bits[i] : i;
    // With seen at 5 (binary 101), numbers 0 and 2 are skipped while number 1 can still be shown.
    if (bit >= 0 && bit <= 30 && (seen >> bit & 1)) continue;
    show(i);
    return;
  }
}
