"""An axis of a stage profile, in its unit: Board(profile="stage.toml").axis("x").

    x = board.axis("x")
    x.set_velocity(20)          # mm/s; LimitError above max_velocity
    x.move_to(12.5)             # mm; LimitError outside the soft limits, nothing sent
    x.wait(timeout=10)
    print(x.position())         # mm

Every value is checked against the profile before anything reaches the bus; a unit given with
a value (move_to(12.5, unit="deg")) must be the axis's own.
"""

from __future__ import annotations

from typing import TYPE_CHECKING, Optional

from .profile import AxisProfile

if TYPE_CHECKING:
    from .board import Board, WaitResult

__all__ = ["StageAxis"]


class StageAxis:
    """One axis of the board's profile. `profile` is its AxisProfile (name, unit, limits)."""

    def __init__(self, board: "Board", profile: AxisProfile) -> None:
        self.board = board
        self.profile = profile

    def __repr__(self) -> str:
        return f"StageAxis({self.profile.label}, unit={self.profile.unit!r})"

    @property
    def number(self) -> int:
        """The board's axis number."""
        return self.profile.number

    @property
    def name(self) -> str:
        """The axis's name in the profile."""
        return self.profile.name

    @property
    def unit(self) -> str:
        """The unit of its positions (velocities: unit/s, accelerations: unit/s^2)."""
        return self.profile.unit

    def _same_unit(self, unit: Optional[str]) -> None:
        if unit is not None:
            self.profile.check_unit(unit)

    def move_to(self, position: float, unit: Optional[str] = None) -> None:
        """Starts a move to the position in the unit; it returns at once (wait() waits)."""
        self._same_unit(unit)
        self.profile.check_target(position)
        self.board.move_abs(self.number, self.profile.to_counts(position))

    def move_by(self, distance: float, unit: Optional[str] = None) -> None:
        """Starts a move by the distance in the unit from the axis's present target."""
        self._same_unit(unit)
        counts = self.profile.to_counts(distance)
        self.profile.check_target(self.profile.to_units(self.board.target(self.number)) + distance)
        self.board.move_rel(self.number, counts)

    def set_velocity(self, velocity: float, unit: Optional[str] = None) -> None:
        """The velocity of its moves in unit/s (`unit` names the position unit)."""
        self._same_unit(unit)
        counts = self.profile.velocity_to_counts(velocity)
        if self.board.provides("set_vel"):
            self.board.set_velocity(self.number, counts)
        else:  # the older generations set it through the text language
            self.board.command(f"{self.number}SV{counts}")

    def set_acceleration(self, acceleration: float, unit: Optional[str] = None) -> None:
        """The acceleration of its moves in unit/s^2 (`unit` names the position unit)."""
        self._same_unit(unit)
        chip = self.profile.acceleration_to_chip(acceleration)
        if self.board.provides("set_acc"):
            self.board.set_acceleration(self.number, chip)
        else:
            self.board.command(f"{self.number}SA{chip}")

    def position(self) -> float:
        """The actual position in the unit."""
        return self.profile.to_units(self.board.position(self.number))

    def target(self) -> float:
        """The target position in the unit."""
        return self.profile.to_units(self.board.target(self.number))

    def wait(self, timeout: Optional[float] = None) -> "WaitResult":
        """Waits until the axis has stopped (Board.wait_stop)."""
        return self.board.wait_stop(self.number, timeout)

    def stop(self) -> None:
        """Stops the axis smoothly where it is (Board.stop)."""
        self.board.stop(self.number)
