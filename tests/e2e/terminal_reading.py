"""What a program wrote on a pseudo terminal."""
import os


def read_all(reader):
    """Every byte from the terminal's reading end, until its other end is
    closed (Linux then reports an I/O error rather than end of file)."""
    shown = b""
    while True:
        try:
            chunk = os.read(reader, 65536)
        except OSError:
            break
        if not chunk:
            break
        shown += chunk
    return shown
