// For Zentrivo's tests only, never shipped: the shell's Eval (the tests' keyboard and pointer)
// and Screenshot interfaces answer only in unsafe mode.
/* exported init */
function init() {
    return {
        enable() {
            global.context.unsafe_mode = true;
        },
        disable() {
            global.context.unsafe_mode = false;
        },
    };
}
