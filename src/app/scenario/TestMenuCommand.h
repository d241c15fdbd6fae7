#pragma once
// `menu PATH [TEXT]` for scenarios: runs an entry of the developer test menu the way a developer
// would. It opens the menu (with the open button when it is shown, else directly, so it works with
// or without --test-menu), goes back to the top folder with the BACK entries, taps the folder
// entries down to the entry's folder, types TEXT into the entry's field when it has one, taps the
// entry, and closes the menu again if it was closed before. A PATH with blanks is written in
// double quotes (menu "Player/ADD Weapon" GUN0003).
//   - a PATH that names no entry, or TEXT for an entry without a field, is a script error (exit 2);
//   - a menu that has not appeared within 30 s, or a control that cannot be tapped, is a failed
//     step (exit 1).

namespace app {

// Registers the command with the scenario runner; call once at start-up, before parsing a scenario.
void RegisterTestMenuCommand();

} // namespace app
