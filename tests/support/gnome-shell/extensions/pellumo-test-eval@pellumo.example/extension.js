// Only in the tests' private sessions: the shell answers org.gnome.Shell.Eval in unsafe mode
// alone, and a test has no other way to learn which window has the focus.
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
