// The settings record as the host sends it.
export interface Config {
  enabled: boolean;
  activation_shortcut: string;
  grid_opacity: number;
  grid_line_color: string;
  text_color: string;
  text_size: number;
  target_preview_ms: number;
  base_speed: number;
  acceleration: number;
  scroll_speed: number;
  continuous_mode: boolean;
  follow_pointer_monitor: boolean;
  launch_at_startup: boolean;
}
