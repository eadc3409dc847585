#pragma once
namespace tarvene {
// The main sections; the current one lives on the AppController and is not stored.
enum class Section { home, bible, search, notes, stickies, plan, sermons, prayers, language, library, dictionaries };
}  // namespace tarvene
