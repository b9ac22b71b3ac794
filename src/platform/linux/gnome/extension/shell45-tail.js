
export default class ZentrivoExtension extends Extension {
    enable() {
        this._bridge = new ZentrivoBridge(this.metadata['zentrivo-program']);
        this._bridge.enable();
    }

    disable() {
        this._bridge.disable();
        this._bridge = null;
    }
}
