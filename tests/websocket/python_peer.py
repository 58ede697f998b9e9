"""An independent WebSocket server for the tests: prints its port, greets each client with the
X-Probe header it sent, echoes text, and closes with 1000 "done" when told "bye"."""

import asyncio
import sys

import websockets


async def serve(websocket, path=None):
    await websocket.send("probe=" + websocket.request_headers.get("X-Probe", "<none>"))
    async for message in websocket:
        if message == "bye":
            await websocket.close(1000, "done")
            return
        if isinstance(message, bytes):
            await websocket.send(message)
        else:
            await websocket.send("echo: " + message)


async def main():
    async with websockets.serve(serve, "127.0.0.1", 0) as server:
        print(server.sockets[0].getsockname()[1], flush=True)
        # Ends with the test: its standard input closes.
        await asyncio.get_running_loop().run_in_executor(None, sys.stdin.read)


asyncio.run(main())
