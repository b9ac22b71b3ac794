
class ZentrivoExtension {
    constructor(metadata) {
        this._program = metadata['zentrivo-program'];
        this._bridge = null;
    }

    enable() {
        this._bridge = new ZentrivoBridge(this._program);
        this._bridge.enable();
    }

    disable() {
        this._bridge.disable();
        this._bridge = null;
    }
}

function init(metadata) {
    return new ZentrivoExtension(metadata);
}
