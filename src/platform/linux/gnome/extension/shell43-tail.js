
class ZentrivoExtension {
    // Shells 43 and 44 hand init() the extension's object, whose metadata is metadata.json.
    constructor(extension) {
        this._program = extension.metadata['zentrivo-program'];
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

function init(extension) {
    return new ZentrivoExtension(extension);
}
