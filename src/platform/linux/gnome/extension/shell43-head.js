// Built from bridge.js for GNOME Shell 43 and 44, whose extensions use the legacy imports.
/* exported init */
const {Gio, GLib, Clutter, Cogl, St} = imports.gi;
const Main = imports.ui.main;
