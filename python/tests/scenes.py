"""Seeded registration scenes and the settings under which they register."""
import math
from dataclasses import dataclass

import numpy as np


@dataclass(frozen=True)
class Scene:
    source: np.ndarray      # float32 (n, 3), grid order
    target: np.ndarray      # float32 (m, 3): moved, cropped, noisy copy of the source
    kept: np.ndarray        # int (m,): target row j is the moved source row kept[j]
    truth: np.ndarray       # float64 (4, 4) carrying source points onto target points
    resolution: float       # three grid spacings: wide enough for normals and features


def make_scene(seed, grid=20, noise=0.002):
    """A bumpy height field on a grid, lifted to z = 3 so that every normal faces the origin, and a
    copy moved by a random rigid motion, cropped to x < 0.5 and disturbed by Gaussian noise."""
    rng = np.random.default_rng(seed)
    xs = np.linspace(-1.0, 1.0, grid)
    x, y = np.meshgrid(xs, xs)
    z = np.zeros_like(x)
    for _ in range(12):
        cx, cy = rng.uniform(-1.0, 1.0, 2)
        width = rng.uniform(0.1, 0.35)
        z += rng.uniform(-0.4, 0.4) * np.exp(-((x - cx) ** 2 + (y - cy) ** 2) / (2.0 * width * width))
    source = np.column_stack([x.ravel(), y.ravel(), z.ravel() + 3.0])
    axis = rng.normal(size=3)
    axis /= np.linalg.norm(axis)
    angle = math.radians(rng.uniform(10.0, 40.0))
    k = np.array([[0.0, -axis[2], axis[1]], [axis[2], 0.0, -axis[0]], [-axis[1], axis[0], 0.0]])
    truth = np.eye(4)
    truth[:3, :3] = np.eye(3) + math.sin(angle) * k + (1.0 - math.cos(angle)) * (k @ k)
    truth[:3, 3] = rng.uniform(-0.5, 0.5, 3)
    kept = np.flatnonzero(source[:, 0] < 0.5)
    target = source[kept] @ truth[:3, :3].T + truth[:3, 3] + rng.normal(0.0, noise, (len(kept), 3))
    return Scene(source.astype(np.float32), target.astype(np.float32), kept, truth, 3.0 * 2.0 / (grid - 1))


def registration_params(vp):
    """Graph parameters under which the scene registers: one candidate per target point, and a
    rejection threshold fit for FPFH descriptors, whose bins sum to about 300."""
    params = vp.GraphParameters()
    params.mutual_correspondences = True
    params.rejection_threshold = 100.0
    return params


def load_scene(solver, scene):
    solver.setSourceCloud(scene.source)
    solver.setTargetCloud(scene.target)
    solver.setSourceCloudResolution(scene.resolution)
    solver.setTargetCloudResolution(scene.resolution)
