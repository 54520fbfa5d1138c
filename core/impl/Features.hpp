// Bodies of the resolution rule, the ISS keypoint detector and the FPFH feature extractor;
// instantiated for PointXYZI in core/Features.cpp.
#ifndef VARDOK_CORE_IMPL_FEATURES_HPP
#define VARDOK_CORE_IMPL_FEATURES_HPP

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include <easylogging++.h>
#include <pcl/features/fpfh.h>
#include <pcl/keypoints/iss_3d.h>
#include <pcl/search/kdtree.h>

#include "core/Features.h"

namespace vardok {

template <typename PointT>
double cloudResolution(const pcl::PointCloud<PointT>& cloud) {
    const std::size_t n = cloud.size();
    if (n < 2) return 0.0;

    std::vector<float> distances(n);
    for (std::size_t i = 0; i < n; ++i)
        distances[i] = (cloud[i].getVector3fMap() - cloud[(i + 1) % n].getVector3fMap()).norm();

    // Non-finite coordinates give NaN distances; ordering them last keeps the comparison a strict
    // weak order, which the selection needs to stay inside the buffer.
    const auto less = [](float a, float b) { return a < b || (std::isnan(b) && !std::isnan(a)); };
    const auto middle = distances.begin() + static_cast<std::ptrdiff_t>(n / 2);
    std::nth_element(distances.begin(), middle, distances.end(), less);
    return static_cast<double>(*middle);
}

template <typename PointT>
typename ISSKeypointDetector<PointT>::PointCloudPtr ISSKeypointDetector<PointT>::detect(const PointCloudPtr& cloud) {
    PointCloudPtr keypoints(new PointCloud);
    if (!cloud || cloud->size() < 2) return keypoints;

    const double resolution = cloudResolution(*cloud);
    if (!(resolution > 0.0)) return keypoints;

    // The thread count is PCL's setting only: this build has no OpenMP, so detection runs on the
    // calling thread and the keypoints come out in point order.
    pcl::ISSKeypoint3D<PointT, PointT, pcl::Normal> detector;
    detector.setSearchMethod(typename pcl::search::KdTree<PointT>::Ptr(new pcl::search::KdTree<PointT>(true)));
    detector.setSalientRadius(6 * resolution);
    detector.setNonMaxRadius(4 * resolution);
    detector.setNormalRadius(6 * resolution);
    detector.setBorderRadius(resolution);
    detector.setThreshold21(0.975);
    detector.setThreshold32(0.975);
    detector.setMinNeighbors(5);
    detector.setNumberOfThreads(4);
    detector.setInputCloud(cloud);
    // When PCL refuses the input it prints why and leaves the output empty.
    detector.compute(*keypoints);
    return keypoints;
}

template <typename PointT>
typename FPFHFeatureExtractor<PointT>::FeatureCloudPtr FPFHFeatureExtractor<PointT>::extractFeatures(
    const PointCloudPtr& cloud, const PointCloudPtr& keypoints, const NormalCloudPtr& normals) {
    el::base::PerformanceTracker timer("FPFHFeatureExtractor::extractFeatures()", el::base::TimestampUnit::Millisecond,
                                       "performance", true, el::Level::Info);

    FeatureCloudPtr features(new pcl::PointCloud<pcl::FPFHSignature33>);

    pcl::FPFHEstimation<PointT, pcl::Normal, pcl::FPFHSignature33> estimation;
    estimation.setInputCloud(keypoints ? keypoints : cloud);
    estimation.setInputNormals(normals);
    estimation.setSearchSurface(cloud);
    estimation.setSearchMethod(typename pcl::search::KdTree<PointT>::Ptr(new pcl::search::KdTree<PointT>(true)));

    double resolution = 0.0;
    {
        el::base::PerformanceTracker resolution_timer("IFeatureExtractor::computeCloudResolution()",
                                                      el::base::TimestampUnit::Millisecond, "performance", true,
                                                      el::Level::Info);
        resolution = Base::computeCloudResolution(cloud);
    }
    // The radius comes from the full cloud also when only keypoints are described: the descriptors
    // are built from the surface around each keypoint, whose density is the cloud's.
    estimation.setRadiusSearch(5 * resolution);

    // PCL refuses a radius of 0, an empty input or mismatched normals with a message of its own and
    // an empty output.
    estimation.compute(*features);
    return features;
}

}  // namespace vardok

#endif
