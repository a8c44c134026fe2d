// Frame codec: see docs/wire-protocol.md.
